// The presets pop-up and its sheets' classes, made by name from interface descriptions.
#include "JWPresetCheckboxItemView.h"
#include "JWPresetGroupItemView.h"
#include "JWPresetsOptionController.h"

#include "platform/hx/HXInterfaceLoader.h"

void JWRegisterPresetSheetsInterfaceClasses()
{
    HXInterfaceLoader::registerControllerClass<JWPresetsOptionController>(QStringLiteral("JWPresetsOptionController"));
    HXInterfaceLoader::registerWidgetClass<JWPresetGroupItemView>(QStringLiteral("JWPresetGroupItemView"));
    HXInterfaceLoader::registerWidgetClass<JWPresetCheckboxItemView>(QStringLiteral("JWPresetCheckboxItemView"));
}
