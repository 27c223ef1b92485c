// The watermark's on/off row: off is location 0; on restores the location the row remembers.
#pragma once

#include "JWOptionRowController.h"
#include "JWSecurityFaxWatermarkStrings.h"

#include <QCheckBox>
#include <QPointer>

class JWUseWatermarkViewController : public JWOptionRowController {
    Q_OBJECT
public:
    explicit JWUseWatermarkViewController(QObject *parent = nullptr);
    ~JWUseWatermarkViewController() override;

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void doUpdate() override;
    // Takes the new state from the bound switch and ignores sender.
    Q_INVOKABLE void changeWatermarkOnOffSwitch(QObject *sender = nullptr);
    QString stringsTable() const override { return JWSecurityFaxWatermarkTable(); }

    QCheckBox *onOffSwitch() const { return m_onOffSwitch; }
    int32_t watermarkLocation() const { return m_watermarkLocation; }

protected:
    // Watched because the location also changes elsewhere, as when a click on the text row turns
    // the watermark on.
    QStringList observedKeys() const override { return {QStringLiteral("watermarkLocation")}; }

private:
    QPointer<QCheckBox> m_onOffSwitch;
    // Kept here because the print info holds just 0 while the watermark is off. Starts at 2, the
    // fallback setPrintInfo() uses too.
    int32_t m_watermarkLocation = 2;
};
