// The collate row of the paper-handling pane: collated copies or not. Hidden for a fax queue and
// inside applications that collate copies themselves.
#pragma once

#include "JWOptionRowController.h"

#include <QCheckBox>
#include <QPointer>

// The applications that collate copies themselves (bundle identifiers).
extern const char *const kJWCollatingHostApplications[4];

class JWCollatePagesController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWCollatePagesController(QObject *parent = nullptr);

    void awakeFromInterface() override;
    bool shouldBeShown() override;
    void doUpdate() override;
    QString summary() override;
    QString summaryForPreset() override;
    static bool applicationHasCollate();

    QCheckBox *collateSwitch() const { return m_collateSwitch; }

public Q_SLOTS:
    void changeCollation(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override { return {QStringLiteral("collatePages")}; }

private:
    QPointer<QCheckBox> m_collateSwitch;
};
