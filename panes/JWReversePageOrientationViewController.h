// The reverse page orientation row: turns the page upside down within its portrait or landscape
// family, and records the choice in the print settings.
#pragma once

#include "JWOptionRowController.h"

#include <QCheckBox>
#include <QPointer>

class JWReversePageOrientationViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWReversePageOrientationViewController(QObject *parent = nullptr);

    void awakeFromInterface() override;
    void doUpdate() override;
    QString summary() override;
    QString summaryForPreset() override;

    QCheckBox *reversePageOrientationSwitch() const { return m_reversePageOrientationSwitch; }

public Q_SLOTS:
    void changeReverseOrientationSwitch(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override { return {QStringLiteral("paperOrientation")}; }

private:
    QPointer<QCheckBox> m_reversePageOrientationSwitch;
};
