// The custom paper editor's classes made by name: its number formatter from its interface
// description, and the editor itself for the paper size row that opens it for a print info.
#include "CustomPageSizeNumberFormatter.h"
#include "JWCustomPapersWindowController.h"

#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXPrintInfo.h"

void JWRegisterCustomPaperInterfaceClasses()
{
    HXInterfaceLoader::registerFormatterClass<CustomPageSizeNumberFormatter>(QStringLiteral("CustomPageSizeNumberFormatter"));
    HXInterfaceLoader::registerWindowControllerClass(
        QStringLiteral("JWCustomPapersWindowController"), [](const std::shared_ptr<HXObject> &object) -> HXWindowController * {
            const auto printInfo = std::dynamic_pointer_cast<HXPrintInfo>(object);
            return printInfo ? JWCustomPapersWindowController::customPapersSizeWindowController(printInfo) : nullptr;
        });
}
