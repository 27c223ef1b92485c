// The watermark: where it goes, how its text is aligned, and the text itself, kept as RTF.
#include "HXPrintInfo_JWAdditions_p.h"
#include "JWPrintInfoKeys.h"
#include "JWPrintInfoTypes.h"

#include "platform/hx/HXRTF.h"

using namespace JWPrintInfoStore;

// Keeps the watermark's properties in the print settings. Each setter first compares with what its
// getter answers, so setting a default while nothing is stored writes nothing; otherwise it
// writes, then announces its key.
int32_t HXPrintInfo::watermarkLocation() const
{
    const auto v = integerSetting(*this, kJWWatermarkLocationKey);
    return v ? int32_t(*v) : 0;
}

void HXPrintInfo::setWatermarkLocation(int32_t location)
{
    if (location == watermarkLocation())
        return;
    // The cast to uint32_t stores a negative value as a positive number: -1 is kept as 4294967295,
    // and the getter's cast to int32_t brings back -1.
    setValueInPrintSettings(integerValue(uint32_t(location)), kJWWatermarkLocationKey);
    sendDidChangeValueForKey(QStringLiteral("watermarkLocation"));
}

int32_t HXPrintInfo::watermarkJustification() const
{
    const auto v = integerSetting(*this, kJWWatermarkJustificationKey);
    return v ? int32_t(*v) : int32_t(kJWWatermarkJustifyCenter);
}

void HXPrintInfo::setWatermarkJustification(int32_t justification)
{
    if (justification == watermarkJustification())
        return;
    setValueInPrintSettings(integerValue(uint32_t(justification)), kJWWatermarkJustificationKey);
    sendDidChangeValueForKey(QStringLiteral("watermarkJustification"));
}

HXAttributedString HXPrintInfo::watermarkText() const
{
    const QVariant v = setting(*this, kJWWatermarkTextKey);
    if (v.metaType().id() != QMetaType::QByteArray)
        return {};
    return HXRTF::read(v.toByteArray());
}

void HXPrintInfo::setWatermarkText(const HXAttributedString &text)
{
    if (text == watermarkText())
        return;
    // An empty text is stored as an invalid value, which removes the key; the getter then finds no
    // byte array and answers an empty text.
    setValueInPrintSettings(text.isEmpty() ? QVariant() : QVariant(HXRTF::write(text)), kJWWatermarkTextKey);
    sendDidChangeValueForKey(QStringLiteral("watermarkText"));
}
