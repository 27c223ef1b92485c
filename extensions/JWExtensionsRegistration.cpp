// The dialog extensions register their classes by family, each in its own source, so that a
// family not built yet is simply left out.
#include "model/helpers/FendrelInterfaceClasses.h"

#include <initializer_list>

void JWRegisterPluginPaneInterfaceClasses() __attribute__((weak));   // plug-in wrappers, application panes
void JWRegisterRemotePaneInterfaceClasses() __attribute__((weak));   // remote pane host
void JWRegisterVendorOptionsInterfaceClasses() __attribute__((weak)); // vendor options pane

void FendrelRegisterExtensionsInterfaceClasses()
{
    for (void (*family)() : {JWRegisterPluginPaneInterfaceClasses, JWRegisterRemotePaneInterfaceClasses,
                            JWRegisterVendorOptionsInterfaceClasses})
        if (family)
            family();
}
