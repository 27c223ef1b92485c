#include "JWPrinterStateController.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXPrintInfo.h"

JWPrinterStateController::JWPrinterStateController(QObject *parent) : JWPrintOptionController(parent)
{
    bindOutlet(QStringLiteral("printerStateReasonsTextField"), &m_printerStateReasonsTextField);
}

JWPrinterStateController::~JWPrinterStateController() = default;

void JWPrinterStateController::setPrintInfo(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    JWPrintOptionController::setPrintInfo(printInfo);
    if (!printInfo)
        return;
    QPointer<JWPrinterStateController> self(this);
    m_currentPrinterToken = printInfo->observe(QStringLiteral("currentPrinter"), [self] {
        if (!self)
            return;
        self->observePrinter();
        self->updatePrinterStatus();
    });
    observePrinter();
    updatePrinterStatus();
}

// Follows the state reasons of the current printer only: the previous printer's observation ends
// before the new one starts.
void JWPrinterStateController::observePrinter()
{
    m_stateReasonsToken.cancel();
    m_observedPrinter = printInfo() ? printInfo()->currentPrinter() : nullptr;
    if (!m_observedPrinter)
        return;
    QPointer<JWPrinterStateController> self(this);
    // The printer list clears the reasons, their texts and the error text one after another:
    // read them once all three are cleared.
    m_stateReasonsToken = m_observedPrinter->observe(QStringLiteral("printerStateReasons"), [self] {
        hxDispatchMain(self.data(), [self] {
            if (self)
                self->updatePrinterStatus();
        });
    });
}

bool JWPrinterStateController::shouldBeShown()
{
    const auto printer = printInfo() ? printInfo()->currentPrinter() : nullptr;
    return printer && !printer->printerErrorString().isEmpty();
}

void JWPrinterStateController::updatePrinterStatus()
{
    const auto printer = printInfo() ? printInfo()->currentPrinter() : nullptr;
    const QString text = printer ? printer->printerErrorString() : QString();
    if (m_printerStateReasonsTextField)
        m_printerStateReasonsTextField->setText(text.isNull() ? QString() : text);
}
