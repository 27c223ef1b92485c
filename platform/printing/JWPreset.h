// Library presets: a named set of print settings with attributes. A preset made from a preset
// record ({"com.zelto.print.preset.id": name, "com.zelto.print.preset.behavior": number,
// "com.zelto.print.preset.settings": settings dictionary}) answers that record as its attributes.
// Presets are immutable once made.
#pragma once

#include "JWTypes.h"
#include <QVariantMap>

extern const QString kJWPresetIDKey;           // "com.zelto.print.preset.id"
extern const QString kJWPresetBehaviorKey;     // "com.zelto.print.preset.behavior"
extern const QString kJWPresetSettingsKey;     // "com.zelto.print.preset.settings"
extern const QString kJWPresetGraphicsTypeKey; // "com.zelto.print.preset.graphicsType"

// A preset from its attributes; needs a non-empty "com.zelto.print.preset.id" string
// (kJWParamErr otherwise). A settings entry that is not a dictionary is dropped.
JWStatus JWPresetCreateWithAttributes(const QVariantMap &attributes, JWPreset *outPreset);
// The preset's name (the id entry).
JWStatus JWPresetCopyName(JWPreset preset, QString *outName);
// The preset's attributes, a copy.
JWStatus JWPresetGetAttributes(JWPreset preset, QVariantMap *outAttributes);
// The settings dictionary (the settings entry; empty when there is none).
JWStatus JWPresetCopySettings(JWPreset preset, QVariantMap *outSettings);
