// The watermark's on/off row: off is location 0; on restores the location the row remembers.
#pragma once

#include "panel/JWPrintOptionItemViewController.h"

#include "platform/hx/HXObservationToken.h"

#include <QCheckBox>
#include <QPointer>

class JWUseWatermarkViewController : public JWPrintOptionItemViewController {
    Q_OBJECT
public:
    explicit JWUseWatermarkViewController(QObject *parent = nullptr);
    ~JWUseWatermarkViewController() override;

    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void doUpdate() override;
    Q_INVOKABLE void changeWatermarkOnOffSwitch(QObject *sender = nullptr);

    QCheckBox *onOffSwitch() const { return m_onOffSwitch; }
    int32_t watermarkLocation() const { return m_watermarkLocation; }

private:
    QPointer<QCheckBox> m_onOffSwitch;
    int32_t m_watermarkLocation = 2;
    HXObservationToken m_token;
};
