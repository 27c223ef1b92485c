// Preset sheets, the custom paper editor and the PDF destinations register their classes by
// family, each in its own source, so that a family not built yet is simply left out.
#include "model/helpers/FendrelInterfaceClasses.h"

#include <initializer_list>

void JWRegisterPresetSheetsInterfaceClasses() __attribute__((weak));
void JWRegisterCustomPaperInterfaceClasses() __attribute__((weak));
void JWRegisterPDFDestinationsInterfaceClasses() __attribute__((weak));

void FendrelRegisterPresetsPDFInterfaceClasses()
{
    for (void (*family)() : {JWRegisterPresetSheetsInterfaceClasses, JWRegisterCustomPaperInterfaceClasses,
                            JWRegisterPDFDestinationsInterfaceClasses})
        if (family)
            family();
}
