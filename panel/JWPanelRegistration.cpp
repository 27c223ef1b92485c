// The panel's widget and controller classes, made by name from interface descriptions.
#include "JWClickableImageView.h"
#include "JWClickableTextField.h"
#include "JWDisclosurePrintOptionController.h"
#include "JWOptionPopupItemView.h"
#include "JWOptionSwitchItemView.h"
#include "JWPopUpButton.h"
#include "JWPrintOptionController.h"
#include "JWPrintOptionItemViewController.h"
#include "JWPrintOptionView.h"
#include "JWPrintOptionsViewController.h"
#include "JWPrintPanelView.h"

#include "model/helpers/FendrelInterfaceClasses.h"
#include "platform/hx/HXInterfaceLoader.h"

// The registrations of the panel's other parts, each defined with its part; weak, so that the
// panel's frame stands without a part that is not built.
void JWPrintPreviewRegisterInterfaceClasses() __attribute__((weak));
void JWRegisterPrinterInterfaceClasses() __attribute__((weak));
void JWRegisterStandardOptionsInterfaceClasses() __attribute__((weak));

// The names must be registered before an interface description that uses them is loaded, since the
// loader makes these classes by name. Running this function also pulls in the registrations of the
// preview, printer and standard-options parts.
void FendrelRegisterPanelInterfaceClasses()
{
    // Each string is the key looked up from a description and repeats the class name by hand, so
    // renaming a class means changing the template argument, the string and the descriptions
    // together.
    HXInterfaceLoader::registerWidgetClass<JWPopUpButton>(QStringLiteral("JWPopUpButton"));
    HXInterfaceLoader::registerWidgetClass<JWPrintOptionView>(QStringLiteral("JWPrintOptionView"));
    HXInterfaceLoader::registerWidgetClass<JWOptionSwitchItemView>(QStringLiteral("JWOptionSwitchItemView"));
    HXInterfaceLoader::registerWidgetClass<JWOptionPopupItemView>(QStringLiteral("JWOptionPopupItemView"));
    HXInterfaceLoader::registerWidgetClass<JWClickableTextField>(QStringLiteral("JWClickableTextField"));
    HXInterfaceLoader::registerWidgetClass<JWClickableImageView>(QStringLiteral("JWClickableImageView"));
    HXInterfaceLoader::registerWidgetClass<JWPrintPanelView>(QStringLiteral("JWPrintPanelView"));
    // Controllers have their own registration call, so a new class must go through the one that
    // fits its kind.
    HXInterfaceLoader::registerControllerClass<JWPrintOptionController>(QStringLiteral("JWPrintOptionController"));
    HXInterfaceLoader::registerControllerClass<JWDisclosurePrintOptionController>(
        QStringLiteral("JWDisclosurePrintOptionController"));
    HXInterfaceLoader::registerControllerClass<JWPrintOptionItemViewController>(
        QStringLiteral("JWPrintOptionItemViewController"));
    HXInterfaceLoader::registerControllerClass<JWPrintOptionsViewController>(
        QStringLiteral("JWPrintOptionsViewController"));
    // A weak function that nobody defines has a null address, so the test skips a part that was
    // not linked in; calling it untested would crash. A further part needs a weak declaration
    // above and an entry here.
    for (void (*part)() : {JWPrintPreviewRegisterInterfaceClasses, JWRegisterPrinterInterfaceClasses,
                          JWRegisterStandardOptionsInterfaceClasses})
        if (part)
            part();
}
