// The one-line row that names the presets applied on top of the current settings, the last
// applied first ("B • A").
#pragma once

#include "JWPrintOptionController.h"

#include "platform/hx/HXObservationToken.h"

#include <QLabel>
#include <QPointer>

class JWPresetStateController : public JWPrintOptionController {
    Q_OBJECT
public:
    explicit JWPresetStateController(QObject *parent = nullptr);
    ~JWPresetStateController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWPresetState"); }
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    void updatePresetState();
    // YES while at least one preset is applied.
    bool shouldBeShown() override;

    QLabel *presetStateTextField() const { return m_presetStateTextField; }

private:
    QPointer<QLabel> m_presetStateTextField;
    HXObservationToken m_appliedPresetsToken;
};
