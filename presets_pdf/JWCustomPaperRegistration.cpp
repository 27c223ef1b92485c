// The custom paper editor's classes made by name from its interface description.
#include "CustomPageSizeNumberFormatter.h"

#include "platform/hx/HXInterfaceLoader.h"

void JWRegisterCustomPaperInterfaceClasses()
{
    HXInterfaceLoader::registerFormatterClass<CustomPageSizeNumberFormatter>(QStringLiteral("CustomPageSizeNumberFormatter"));
}
