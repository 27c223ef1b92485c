// The one-line row under the printer pop-up that says why the current printer cannot print
// normally ("The printer is offline.", "The printer is stopped.", the texts of its error and
// warning state reasons). The printer section shows it only while there is such a text.
#pragma once

#include "JWPrintOptionController.h"

#include "platform/hx/HXObservationToken.h"

#include <QLabel>
#include <QPointer>
#include <memory>

class HXPrinterWrapper;

class JWPrinterStateController : public JWPrintOptionController {
    Q_OBJECT
public:
    explicit JWPrinterStateController(QObject *parent = nullptr);
    ~JWPrinterStateController() override;

    QString defaultInterfaceName() const override { return QStringLiteral("ui/JWPrinterState"); }
    // Observes the print info's current printer and that printer's state reasons.
    void setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo) override;
    // YES while the current printer has an error text.
    bool shouldBeShown() override;
    void updatePrinterStatus();

    QLabel *printerStateReasonsTextField() const { return m_printerStateReasonsTextField; }
    std::shared_ptr<HXPrinterWrapper> observedPrinter() const { return m_observedPrinter; }

private:
    void observePrinter();

    QPointer<QLabel> m_printerStateReasonsTextField;
    std::shared_ptr<HXPrinterWrapper> m_observedPrinter;
    HXObservationToken m_currentPrinterToken;
    HXObservationToken m_stateReasonsToken;
};
