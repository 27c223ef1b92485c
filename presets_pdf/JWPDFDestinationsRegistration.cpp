// The PDF destinations' classes, made by name by the print panel.
#include "JWPDFServicesController.h"
#include "JWSavePDFAccessoryController.h"

#include "platform/hx/HXInterfaceLoader.h"

void JWRegisterPDFDestinationsInterfaceClasses()
{
    HXInterfaceLoader::registerControllerClass<JWPDFServicesController>(QStringLiteral("JWPDFServicesController"));
    HXInterfaceLoader::registerControllerClass<JWSavePDFAccessoryController>(QStringLiteral("JWSavePDFAccessoryController"));
}
