#include "JWPrintPanelEntryPoints.h"

#include "JWPrintPanelController.h"
#include "JWPrintPermission.h"
#include "JWPrinterListController.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"

#include <exception>

namespace {
JWPageSetupDialogMaker &pageSetupMaker()
{
    static JWPageSetupDialogMaker maker;
    return maker;
}

// Any entry point may be the application's first call into the library: its resources and the
// classes its descriptions name (the page-setup maker among them) are set up here first.
bool libraryReady()
{
    return FendrelBundle() != nullptr;
}

// The shared object of the application's print info (null when it is not shared).
std::shared_ptr<HXPrintInfo> sharedPrintInfo(HXPrintInfo *printInfo)
{
    return printInfo ? printInfo->weak_from_this().lock() : nullptr;
}
} // namespace

void JWSetPageSetupDialogMaker(JWPageSetupDialogMaker maker)
{
    pageSetupMaker() = std::move(maker);
}

extern "C" {

JWPrintPanelController *JWPrepareTrellisPrintPanelPrivate(HXPrintInfo *printInfo, uint32_t flags,
                                                          JWThumbnailCallbackPair callbacks)
{
    try {
        if (!libraryReady() || !JWCheckApplicationMayPrint())
            return nullptr;
        // Without the application's own (shared) print info there is nothing to edit.
        const auto info = sharedPrintInfo(printInfo);
        if (!info)
            return nullptr;
        // The printer list is asked for while the window loads, not after.
        JWPrinterListController::prefetchPrinterList();
        auto panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
        // The blocks are copied: the application's may go away once this returns.
        const JWThumbnailCallbackPair copied = callbacks;
        panel->prepareTrellisPrintWindow(info, flags, copied);
        return panel.release();
    } catch (...) {
        // Not passed on to the application, and deliberately not logged.
        return nullptr;
    }
}

HXWindowController *JWPrivatePrepareTrellisPageSetupDialog(HXPrintInfo *printInfo, uint32_t options)
{
    HXWindowController *sheet = nullptr;
    try {
        if (!libraryReady() || !pageSetupMaker().make)
            return nullptr;
        sheet = pageSetupMaker().make(QStringLiteral("ui/JWPageSetup"));
    } catch (...) {
        return nullptr;
    }
    if (!sheet)
        return nullptr;
    try {
        if (pageSetupMaker().prepare)
            pageSetupMaker().prepare(sheet, sharedPrintInfo(printInfo), options);
    } catch (...) {
        // A failing preparation still gives the application its sheet.
    }
    return sheet;
}

void JWPrintPanelSetAppThumbnailViewPrivate(JWPrintPanelController *panel, QWidget *view)
{
    try {
        if (panel)
            panel->setAppThumbnailView(view);
    } catch (...) {
    }
}

} // extern "C"
