// The application's own panes: their classes for the interface loader, and the holder the
// print panel and the page-setup sheet make for the application's accessories and plug-ins.
#include "JWAppAccessoryController.h"
#include "JWAppPDEController.h"
#include "JWApplicationOptionsController.h"

#include "panel/JWPrintPanelSections.h"
#include "platform/hx/HXInterfaceLoader.h"

void JWRegisterPluginPaneInterfaceClasses()
{
    HXInterfaceLoader::registerControllerClass<JWAppPDEController>(QStringLiteral("JWAppPDEController"));
    HXInterfaceLoader::registerControllerClass<JWAppAccessoryController>(QStringLiteral("JWAppAccessoryController"));
    JWPrintPanelSections::setApplicationOptionsFactory([](const std::shared_ptr<HXPrintInfo> &printInfo) {
        return std::make_unique<JWApplicationOptionsController>(printInfo);
    });
}
