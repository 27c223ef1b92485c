/*
 * Turns the watermark on and off by moving its location between 0 and a remembered value. That
 * value is taken from the print info when one is set, and again just before switching off.
 */
#include "JWUseWatermarkViewController.h"

#include "platform/hx/HXPrintInfo.h"

JWUseWatermarkViewController::JWUseWatermarkViewController(QObject *parent) : JWOptionRowController(parent)
{
    bindOutlet(QStringLiteral("onOffSwitch"), &m_onOffSwitch);
}

JWUseWatermarkViewController::~JWUseWatermarkViewController() = default;

void JWUseWatermarkViewController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWOptionRowController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    if (m_onOffSwitch)
        connect(m_onOffSwitch, &QCheckBox::clicked, this, [this] { changeWatermarkOnOffSwitch(m_onOffSwitch); });
    const int32_t location = printInfo->watermarkLocation();
    // Location 0 names no place to come back to, so 2 stands in for it.
    m_watermarkLocation = location != 0 ? location : 2;
}

void JWUseWatermarkViewController::doUpdate()
{
    if (m_onOffSwitch && printInfo())
        m_onOffSwitch->setChecked(printInfo()->watermarkLocation() != 0);
}

void JWUseWatermarkViewController::changeWatermarkOnOffSwitch(QObject *)
{
    const auto info = printInfo();
    if (!info || !m_onOffSwitch)
        return;
    if (m_onOffSwitch->isChecked()) {
        info->setWatermarkLocation(m_watermarkLocation);
    } else {
        // Saved before 0 is written; in the other order the row would remember 0.
        m_watermarkLocation = info->watermarkLocation();
        info->setWatermarkLocation(0);
    }
}
