// Library presets made from preset records.
#include "JWPreset.h"
#include "JWObjectsPrivate.h"

// Makes preset objects from attribute maps and hands out their name, attributes and settings.
// Creation does the checking, so the later calls read the stored map without validating it again.
const QString kJWPresetIDKey = QStringLiteral("com.zelto.print.preset.id");
const QString kJWPresetBehaviorKey = QStringLiteral("com.zelto.print.preset.behavior");
const QString kJWPresetSettingsKey = QStringLiteral("com.zelto.print.preset.settings");
const QString kJWPresetGraphicsTypeKey = QStringLiteral("com.zelto.print.preset.graphicsType");

JWStatus JWPresetCreateWithAttributes(const QVariantMap &attributes, JWPreset *outPreset)
{
    if (!outPreset)
        return kJWParamErr;
    *outPreset = nullptr;
    // The out pointer is already null at this point, so a refused record leaves the caller with no
    // preset.
    const QVariant id = attributes.value(kJWPresetIDKey);
    if (id.metaType().id() != QMetaType::QString || id.toString().isEmpty())
        return kJWParamErr;
    auto *p = new JWOpaquePreset;
    p->attributes = attributes;
    // The entry is removed from the preset's own copy, not from the caller's map. Afterwards
    // JWPresetGetAttributes does not show it, and JWPresetCopySettings answers an empty map.
    if (p->attributes.contains(kJWPresetSettingsKey)
        && p->attributes.value(kJWPresetSettingsKey).metaType().id() != QMetaType::QVariantMap)
        p->attributes.remove(kJWPresetSettingsKey);
    *outPreset = p;
    return kJWNoErr;
}

JWStatus JWPresetCopyName(JWPreset preset, QString *outName)
{
    if (!preset || !outName)
        return kJWParamErr;
    *outName = preset->attributes.value(kJWPresetIDKey).toString();
    return kJWNoErr;
}

JWStatus JWPresetGetAttributes(JWPreset preset, QVariantMap *outAttributes)
{
    if (!preset || !outAttributes)
        return kJWParamErr;
    *outAttributes = preset->attributes;
    return kJWNoErr;
}

JWStatus JWPresetCopySettings(JWPreset preset, QVariantMap *outSettings)
{
    if (!preset || !outSettings)
        return kJWParamErr;
    *outSettings = preset->attributes.value(kJWPresetSettingsKey).toMap();
    return kJWNoErr;
}
