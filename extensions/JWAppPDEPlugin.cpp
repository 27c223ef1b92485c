/*
 * Reads the values before willShow, so the panel is told with them loaded.
 */
#include "JWAppPDEPlugin.h"

int32_t JWAppPDEPlugin::show()
{
    if (!plugin())
        return 0;
    if (!haveReadValues())
        readValuesFromPrintSettings();
    willShow();
    return 0;
}
