// The flip horizontally row: prints each page mirrored.
#pragma once

#include "JWOptionRowController.h"

#include <QCheckBox>
#include <QPointer>

class JWFlipHorizontalViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWFlipHorizontalViewController(QObject *parent = nullptr);

    void awakeFromInterface() override;
    void doUpdate() override;
    QString summary() override;
    QString summaryForPreset() override;

    QCheckBox *flipHorizontalSwitch() const { return m_flipHorizontalSwitch; }

public Q_SLOTS:
    // Takes the value from the check box and ignores the sender; without a print info or a check
    // box it does nothing.
    void changeFlipHorizontalSwitch(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override { return {QStringLiteral("flipHorizontal")}; }

private:
    // Becomes null when the check box is destroyed, hence the tests before its state is used.
    QPointer<QCheckBox> m_flipHorizontalSwitch;
};
