// Items of the touch strip: an identifier and a view. No touch strip exists on this platform; the
// items are plain objects that the panel makes and keeps, so its buttons' twins exist and follow
// their buttons as the system expects.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class HXStripdeckItem : public QObject {
    Q_OBJECT
public:
    explicit HXStripdeckItem(const QString &identifier, QObject *parent = nullptr);
    // Deletes the view when nothing else (a parent widget) holds it.
    ~HXStripdeckItem() override;

    QString identifier() const { return m_identifier; }
    QWidget *view() const { return m_view; }
    void setView(QWidget *view);
    QString customizationLabel() const { return m_label; }
    void setCustomizationLabel(const QString &label) { m_label = label; }

private:
    QString m_identifier;
    QPointer<QWidget> m_view;
    QString m_label;
};

// A group of items under one identifier; owns its items.
class HXStripdeckGroupItem : public HXStripdeckItem {
    Q_OBJECT
public:
    HXStripdeckGroupItem(const QString &identifier, QList<HXStripdeckItem *> items,
                         QObject *parent = nullptr);
    QList<HXStripdeckItem *> items() const;

private:
    QList<QPointer<HXStripdeckItem>> m_items;
};
