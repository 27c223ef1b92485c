// The standard option panes register their classes by family, each family in its own source, so
// that a family not built yet is simply left out.
#include "model/helpers/FendrelInterfaceClasses.h"

#include <initializer_list>

void JWRegisterLayoutPanesInterfaceClasses() __attribute__((weak));          // layout, two-sided, colour, paper handling
void JWRegisterMediaFinishingPanesInterfaceClasses() __attribute__((weak));  // media and quality, finishing
void JWRegisterSecurityFaxWatermarkPanesInterfaceClasses() __attribute__((weak)); // job security, fax, watermark

void FendrelRegisterPanesInterfaceClasses()
{
    for (void (*family)() : {JWRegisterLayoutPanesInterfaceClasses, JWRegisterMediaFinishingPanesInterfaceClasses,
                            JWRegisterSecurityFaxWatermarkPanesInterfaceClasses})
        if (family)
            family();
}
