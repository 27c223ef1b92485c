// The conversion of a driverless printer's job presets (IPP job attributes such as "copies",
// "sides" or "finishings") into print-settings entries: a fixed table of ten rows, filled once by
// the bundle's one static initializer when the library is loaded and released at process exit.
// JWPresetObject::uiSettingsFromIPPPresets() is the public way in; the table itself is exposed
// for the few callers (and tests) that need to see what is converted.
#pragma once

#include <QList>
#include <QPair>
#include <QVariant>
#include <QVariantMap>

// Turns one IPP value into settings entries: (IPP attribute name, value, settings key, output).
using JWIPPPresetConverter = void (*)(const char *ippName, const QVariant &value,
                                      const char *settingsKey, QVariantMap &output);

// A value map matches number keys only with numbers and text keys only with texts.
using JWIPPPresetValueMap = QList<QPair<QVariant, QVariant>>;

struct JWIPPPresetAttributeRow {
    const char *ippName = nullptr;                 // compared byte for byte
    const char *settingsKey = nullptr;             // null: the IPP name is the key
    const JWIPPPresetValueMap *valueMap = nullptr; // null: no map
    JWIPPPresetConverter converter = nullptr;      // null: no converter
};

constexpr int kJWIPPPresetAttributeCount = 10;
extern JWIPPPresetAttributeRow kJWIPPPresetAttributeTable[kJWIPPPresetAttributeCount];

// Fills the table; runs once, when the library is loaded (a second call does nothing).
void JWIPPPresetTableInit();

// The print-settings entries for the IPP attributes of one job preset ("ippPresetsOptions");
// empty when the argument is not a dictionary or nothing converts.
QVariantMap JWIPPPresetSettingsFromAttributes(const QVariant &attributes);

// The paper size a preset's media-col names, in points; false when it names none (or a range).
bool JWIPPPresetMediaSize(const QVariant &attributes, double *widthInPoints, double *heightInPoints);
