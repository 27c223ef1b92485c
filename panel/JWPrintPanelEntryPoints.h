// The three functions the host toolkit calls after loading the library into the application:
// build the print panel, build the page-setup sheet, hand the panel the application's preview
// view. None lets an exception out: a failure answers null (or nothing).
#pragma once

#include "JWPrintPreviewThumbnailCallbacks.h"

#include <cstdint>
#include <functional>
#include <memory>

class HXPrintInfo;
class HXWindowController;
class JWPrintPanelController;
class QWidget;

#define JW_EXPORT __attribute__((visibility("default")))

extern "C" {
// A prepared print panel for the print info (a shared object, edited in place), or null when the
// application may not print (after the alert) or the panel cannot be made. The caller owns it.
JW_EXPORT JWPrintPanelController *JWPrepareTrellisPrintPanelPrivate(HXPrintInfo *printInfo, uint32_t flags,
                                                                    JWThumbnailCallbackPair callbacks);
// A prepared page-setup sheet, or null; the options are passed on as given (the sheet sets its own).
JW_EXPORT HXWindowController *JWPrivatePrepareTrellisPageSetupDialog(HXPrintInfo *printInfo, uint32_t options);
// Hands the panel the application's preview view (used when the panel builds no live preview).
JW_EXPORT void JWPrintPanelSetAppThumbnailViewPrivate(JWPrintPanelController *panel, QWidget *view);
}

// The page-setup sheet's two steps, registered by the page-setup sheet's own code: make the
// controller with its window description ("ui/JWPageSetup"; null when it cannot be made), then
// prepare it with the print info and the options.
struct JWPageSetupDialogMaker {
    std::function<HXWindowController *(const QString &windowInterfaceName)> make;
    std::function<void(HXWindowController *, const std::shared_ptr<HXPrintInfo> &, uint32_t)> prepare;
};
void JWSetPageSetupDialogMaker(JWPageSetupDialogMaker maker);
