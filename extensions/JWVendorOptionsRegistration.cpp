// The vendor options pane's classes for the interface loader.
#include "JWVendorPrinterOptionsController.h"
#include "JWVendorPrinterOptionsWindowController.h"

#include "platform/hx/HXInterfaceLoader.h"

// Makes the vendor options pane's controller classes known to the interface loader by name, so
// that interface descriptions can create them, after first running the registration of the vendor
// remote hosts.
void JWRegisterVendorRemotePDEHosts(); // JWVendorRemotePDEHosts.cpp

void JWRegisterVendorOptionsInterfaceClasses()
{
    JWRegisterVendorRemotePDEHosts();
    HXInterfaceLoader::registerControllerClass<JWVendorPrinterOptionsController>(QStringLiteral("JWVendorPrinterOptionsController"));
    HXInterfaceLoader::registerControllerClass<JWVendorPrintOption>(QStringLiteral("JWVendorPrintOption"));
}
