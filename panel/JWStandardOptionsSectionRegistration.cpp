/*
 * Connects the class names used in interface descriptions with the C++ types that implement them,
 * and gives the page-setup entry point the means to create and fill its sheet. It has to run
 * before a description naming one of these classes is loaded. Widgets, formatters and controllers
 * go into separate registries of the loader, and a static flag turns repeated calls into no-ops.
 */
#include "JWCopiesViewController.h"
#include "JWFormatForSelectionController.h"
#include "JWOrientationController.h"
#include "JWPageAttributesController.h"
#include "JWPageRangeViewController.h"
#include "JWPageSetupController.h"
#include "JWPaperSizesController.h"
#include "JWPellimoPaperBox.h"
#include "JWPrintPanelEntryPoints.h"
#include "JWScalingController.h"
#include "JWScalingFormatter.h"
#include "JWScalingTextField.h"
#include "JWStandardOptionsSectionController.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXPrintInfo.h"

void JWRegisterStandardOptionsInterfaceClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the registrations, so a nested call made while they run returns at once.
    done = true;
    HXInterfaceLoader::registerWidgetClass<JWScalingTextField>(QStringLiteral("JWScalingTextField"));
    HXInterfaceLoader::registerWidgetClass<JWPellimoPaperBox>(QStringLiteral("JWPellimoPaperBox"));
    HXInterfaceLoader::registerFormatterClass<JWScalingFormatter>(QStringLiteral("JWScalingFormatter"));
    HXInterfaceLoader::registerControllerClass<JWStandardOptionsSectionController>(
        QStringLiteral("JWStandardOptionsSectionController"));
    HXInterfaceLoader::registerControllerClass<JWPageAttributesController>(QStringLiteral("JWPageAttributesController"));
    HXInterfaceLoader::registerControllerClass<JWCopiesViewController>(QStringLiteral("JWCopiesViewController"));
    HXInterfaceLoader::registerControllerClass<JWPageRangeViewController>(QStringLiteral("JWPageRangeViewController"));
    HXInterfaceLoader::registerControllerClass<JWPaperSizesController>(QStringLiteral("JWPaperSizesController"));
    HXInterfaceLoader::registerControllerClass<JWOrientationController>(QStringLiteral("JWOrientationController"));
    HXInterfaceLoader::registerControllerClass<JWScalingController>(QStringLiteral("JWScalingController"));
    HXInterfaceLoader::registerControllerClass<JWFormatForSelectionController>(
        QStringLiteral("JWFormatForSelectionController"));

    // The entry point receives two callbacks: the first makes the sheet from an interface name,
    // the second hands it the print info and options. Creation and preparation are therefore
    // separate steps, in that order.
    JWSetPageSetupDialogMaker(JWPageSetupDialogMaker{
        [](const QString &windowInterfaceName) -> HXWindowController * {
            // The description is looked up before anything is constructed, so an unknown name
            // yields null instead of a controller without an interface. The new controller gets no
            // parent here.
            if (HXInterfaceLoader::pathForInterface(windowInterfaceName, FendrelBundle()).isEmpty())
                return nullptr;
            return new JWPageSetupController(windowInterfaceName);
        },
        [](HXWindowController *sheet, const std::shared_ptr<HXPrintInfo> &printInfo, uint32_t options) {
            // The callback receives the general window controller type; a sheet of another class
            // is left untouched.
            if (auto *pageSetup = qobject_cast<JWPageSetupController *>(sheet))
                pageSetup->prepareTrellisPageSetupDialog(printInfo, options);
        }});
}
