// The host's view of a remote panel: built from the service's description of its controls
// (HXRemoteViewDescription.h) and kept in step with it; what the user does to a mirrored control
// is reported by controlValueChanged, for the owner to send to the service.
#pragma once

#include <QVariantList>
#include <QWidget>

class QFormLayout;

class HXRemoteView : public QWidget {
    Q_OBJECT
public:
    explicit HXRemoteView(QWidget *parent = nullptr);
    // The wait mode of short waits for the service, which leaves user input queued.
    static constexpr int privateRunLoopMode = 1;
    // At most this many controls are mirrored.
    static constexpr int kMaxControls = 256;

    // Rebuilds the controls when their set changed, else updates their values and states (without
    // reporting them as the user's changes).
    void setViewDescription(const QVariantList &description);
    QVariantList viewDescription() const { return m_description; }
    // The mirrored control of that name, or null.
    QWidget *control(const QString &name) const;

signals:
    void controlValueChanged(const QString &name, const QVariant &value);

private:
    void rebuild();
    void update(QWidget *w, const QVariantMap &record);

    QVariantList m_description;
    QFormLayout *m_form = nullptr;
};
