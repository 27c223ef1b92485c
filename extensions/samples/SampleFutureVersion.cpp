// A plug-in built for an interface version this host does not speak: the host must refuse it
// before making anything, so its factory stops the process if it is ever called.
#include "extensions/JWPDEPlugIn.h"

#include <cstdlib>

extern "C" __attribute__((visibility("default"))) uint32_t JWPDEPlugInInterfaceVersion()
{
    return JW_PDE_INTERFACE_VERSION + 1;
}

extern "C" __attribute__((visibility("default"))) JWPDEPlugIn *JWPDECreatePlugIn()
{
    std::abort();
}
