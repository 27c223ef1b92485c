// The scale-down-only row of the paper-handling pane: scaling to fit never enlarges the pages.
// Usable while scaling to fit onto a paper other than the suggested one.
#pragma once

#include "JWOptionRowController.h"

#include <QCheckBox>
#include <QPointer>

class JWScaleDownOnlyViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWScaleDownOnlyViewController(QObject *parent = nullptr);

    void awakeFromInterface() override;
    void doUpdate() override;
    QString summary() override;
    QString summaryForPreset() override;

    QCheckBox *scaleDownOnlySwitch() const { return m_scaleDownOnlySwitch; }

public Q_SLOTS:
    void changeScaleDownOnly(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override
    {
        return {QStringLiteral("scaleDownOnly"), QStringLiteral("scaleToFitPaperSize"),
                QStringLiteral("usingSuggestedPaper"), QStringLiteral("currentPrinter")};
    }

private:
    QPointer<QCheckBox> m_scaleDownOnlySwitch;
};
