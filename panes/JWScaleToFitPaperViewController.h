// The scale-to-fit row of the paper-handling pane: prints the pages scaled onto the destination
// paper chosen in the row under it.
#pragma once

#include "JWOptionRowController.h"

#include <QCheckBox>
#include <QPointer>

class JWScaleToFitPaperViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWScaleToFitPaperViewController(QObject *parent = nullptr);

    void awakeFromInterface() override;
    void doUpdate() override;
    QString summary() override;
    QString summaryForPreset() override;

    QCheckBox *scaleToFitPaperSwitch() const { return m_scaleToFitPaperSwitch; }

public Q_SLOTS:
    void changeScaleToFit(QObject *sender = nullptr);

protected:
    QStringList observedKeys() const override { return {QStringLiteral("scaleToFitPaperSize")}; }

private:
    QPointer<QCheckBox> m_scaleToFitPaperSwitch;
};
