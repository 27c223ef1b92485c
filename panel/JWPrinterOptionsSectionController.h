// The top block of the print panel: one stack holding the printer pop-up, the printer state row,
// the presets pane, the preset state row and the pane for the job-security entries the printer
// requires, each with a separator line. The section makes the rows, hands them the print info,
// decides which rows and separators show, and answers the print check through the job-security
// pane.
#pragma once

#include "JWPresetStateController.h"
#include "JWPrintOptionController.h"
#include "JWPrinterSelectionController.h"
#include "JWPrinterStateController.h"

#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXStackView.h"

#include <QPointer>
#include <memory>

class HXPrinterWrapper;

class JWPrinterOptionsSectionController : public JWPrintOptionController {
    Q_OBJECT
public:
    explicit JWPrinterOptionsSectionController(QObject *parent = nullptr);
    ~JWPrinterOptionsSectionController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWPrinterOptionsSection"); }
    void awakeFromInterface() override;
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // Shows and hides the rows and separators.
    void updatePrinterOptionsViews();
    bool shouldAllowPrint() override;

    HXStackView *printerOptionsStackView() const { return m_printerOptionsStackView; }
    JWPrinterSelectionController *printerSelectionController() const { return m_printerSelectionController; }
    JWPrinterStateController *printerStateController() const { return m_printerStateController; }
    // The presets pane and the required job-security pane come from other parts of the panel;
    // null while their classes are not registered.
    JWPrintOptionController *presetsOptionController() const { return m_presetsOptionController; }
    JWPresetStateController *presetStateController() const { return m_presetStateController; }
    JWPrintOptionController *requiredJobSecurityController() const { return m_requiredJobSecurityController; }
    std::shared_ptr<HXPrinterWrapper> observedPrinter() const { return m_observedPrinter; }

private:
    void observePrinter();
    void setShown(JWPrintOptionController *row, bool shown);
    void setSeparatorShown(JWPrintOptionController *row, bool shown);

    QPointer<HXStackView> m_printerOptionsStackView;
    QPointer<JWPrinterSelectionController> m_printerSelectionController;
    QPointer<JWPrinterStateController> m_printerStateController;
    QPointer<JWPrintOptionController> m_presetsOptionController;
    QPointer<JWPresetStateController> m_presetStateController;
    QPointer<JWPrintOptionController> m_requiredJobSecurityController;
    std::shared_ptr<HXPrinterWrapper> m_observedPrinter;
    HXObservationToken m_currentPrinterToken;
    HXObservationToken m_appliedPresetsToken;
    HXObservationToken m_stateReasonsToken;
};
