/*
 * Brings a print panel up for a test in steps that each report failure to the caller: the private
 * print system and the application, the printer of the print info's session, then the panel's
 * window. openPanelOn runs the last two and leaves the first to its caller.
 */
#include "support/PanelSetUp.h"

#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include "model/helpers/JWHelpers.h"
#include "panel/JWPrintPanelController.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWSession.h"

namespace fendrel::test {

bool usePrivatePrintingForPanels()
{
    if (!PrintSystem::use())
        return false;
    ensureApp();
    if (!FendrelBundle())
        return false;
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
    return true;
}

bool setApplicationPrinter(const std::shared_ptr<HXPrintInfo> &info, const QString &queue)
{
    // A null print info ends in the same null printer, and so the same false, as a failed lookup.
    JWPrinter printer = info ? JWPrinterCreateFromPrinterID(queue) : nullptr;
    if (!printer)
        return false;
    JWSessionSetCurrentJWPrinter(info->JWPrintSession(), printer);
    RXBSessionSetApplicationSetPrinter(info->JWPrintSession(), true);
    // Gives back the reference from the Create call.
    JWRelease(printer);
    return true;
}

bool loadPanelWindow(JWPrintPanelController &panel)
{
    return panel.panelWindow() && processEventsUntil([&] { return !panel.isChoosingInitialPrinter(); }, 15000);
}

std::unique_ptr<JWPrintPanelController> openPanelOn(const std::shared_ptr<HXPrintInfo> &info, const QString &queue,
                                                    uint32_t flags)
{
    // Comes before the panel is made, as loading it includes choosing the initial printer.
    if (!setApplicationPrinter(info, queue))
        return nullptr;
    auto panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
    panel->prepareTrellisPrintWindow(info, flags, {});
    return loadPanelWindow(*panel) ? std::move(panel) : nullptr;
}

} // namespace fendrel::test
