// The media and quality pane and the finishing pane, with their rows, made by name from their
// interface descriptions.
#include "JWApplyFinishingsController.h"
#include "JWFeedFromController.h"
#include "JWFinishingTemplatesController.h"
#include "JWFinishingsController.h"
#include "JWMediaQualityController.h"
#include "JWMediaTypeController.h"
#include "JWPrinterFinishingsController.h"
#include "JWQualityController.h"

#include "platform/hx/HXInterfaceLoader.h"

// Registers the controllers of the media and quality pane and of the finishing pane with the
// interface loader, each under its class name as a string. The loader can then create a pane's
// rows from the names in its interface description. A string that differs from the description's
// spelling still compiles, so a renamed class must be changed in both places, and the registration
// has to come before such a description is loaded.
void JWRegisterMediaFinishingPanesInterfaceClasses()
{
    HXInterfaceLoader::registerControllerClass<JWMediaQualityController>(QStringLiteral("JWMediaQualityController"));
    HXInterfaceLoader::registerControllerClass<JWFeedFromController>(QStringLiteral("JWFeedFromController"));
    HXInterfaceLoader::registerControllerClass<JWMediaTypeController>(QStringLiteral("JWMediaTypeController"));
    HXInterfaceLoader::registerControllerClass<JWQualityController>(QStringLiteral("JWQualityController"));
    HXInterfaceLoader::registerControllerClass<JWFinishingsController>(QStringLiteral("JWFinishingsController"));
    HXInterfaceLoader::registerControllerClass<JWApplyFinishingsController>(QStringLiteral("JWApplyFinishingsController"));
    HXInterfaceLoader::registerControllerClass<JWFinishingTemplatesController>(
        QStringLiteral("JWFinishingTemplatesController"));
    HXInterfaceLoader::registerControllerClass<JWPrinterFinishingsController>(
        QStringLiteral("JWPrinterFinishingsController"));
}
