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
// The print settings the panel leaves in the print info keep the job's PIN ("job-password",
// with "job-password-encryption") after the job, as the job was sent: an application that stores
// or archives its print settings stores the PIN in the clear, so it should take that key out
// first. The panel keeps the PIN out of every store of its own (presets, last-used settings,
// preferences); the PIN it remembers for the user is in the user's credential store.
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
