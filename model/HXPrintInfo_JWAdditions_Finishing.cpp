// Finishing (templates and the printer's finishing options), output bin and stacking order, and
// the job's account ID and PIN. None of these asks the printer: the finishing panes offer only
// what the printer lists.
#include "HXPrintInfo_JWAdditions_p.h"
#include "JWPrintInfoKeys.h"
#include "JWPrintInfoTypes.h"

using namespace JWPrintInfoStore;

int64_t HXPrintInfo::finishingOptionSelection() const
{
    const auto v = integerSetting(*this, kJWFinishingOptionSelectionKey);
    return v ? int32_t(*v) : int64_t(kJWApplyNoFinishings);
}

void HXPrintInfo::setFinishingOptionSelection(int64_t selection)
{
    setPlainIntegerOption(*this, finishingOptionSelection(), selection, kJWFinishingOptionSelectionKey,
                          QStringLiteral("finishingOptionSelection"));
}

#define JW_PLAIN_TEXT_OPTION(getter, setter, key, announced)                                      \
    QString HXPrintInfo::getter() const { return stringSetting(*this, key); }                     \
    void HXPrintInfo::setter(const QString &value)                                                \
    {                                                                                             \
        setPlainTextOption(*this, key, value, QStringLiteral(announced));                         \
    }

JW_PLAIN_TEXT_OPTION(finishingTemplate, setFinishingTemplate, kJWFinishingTemplateKey, "finishingTemplate")
JW_PLAIN_TEXT_OPTION(stapleFinishing, setStapleFinishing, kJWStapleLocationKey, "stapleFinishing")
JW_PLAIN_TEXT_OPTION(punchFinishing, setPunchFinishing, kJWPunchMediaKey, "punchFinishing")
JW_PLAIN_TEXT_OPTION(foldFinishing, setFoldFinishing, kJWFoldTypeKey, "foldFinishing")
// Observers of the laminate choice observe "lamintateFinishing" (spelled so).
JW_PLAIN_TEXT_OPTION(laminateFinishing, setLaminateFinishing, kJWLaminateKey, "lamintateFinishing")
JW_PLAIN_TEXT_OPTION(coatFinishing, setCoatFinishing, kJWCoatKey, "coatFinishing")
JW_PLAIN_TEXT_OPTION(trimFinishing, setTrimFinishing, kJWCutMediaKey, "trimFinishing")
JW_PLAIN_TEXT_OPTION(baleFinishing, setBaleFinishing, kJWBaleKey, "baleFinishing")
JW_PLAIN_TEXT_OPTION(outputBin, setOutputBin, kJWOutputBinKey, "outputBin")
JW_PLAIN_TEXT_OPTION(pageStackOrder, setPageStackOrder, kJWPageStackOrderKey, "pageStackOrder")
JW_PLAIN_TEXT_OPTION(jobAccountID, setJobAccountID, kJWJobAccountIDKey, "jobAccountID")

#undef JW_PLAIN_TEXT_OPTION

QString HXPrintInfo::jobPIN() const
{
    return stringSetting(*this, kJWJobPasswordKey);
}

// The PIN travels with the job as it is: the printer asks the user for it at the device.
void HXPrintInfo::setJobPIN(const QString &pin)
{
    if (pin == jobPIN())
        return;
    setValueInPrintSettings(textValue(pin), kJWJobPasswordKey);
    setValueInPrintSettings(QStringLiteral("none"), kJWJobPasswordEncryptionKey);
    sendDidChangeValueForKey(QStringLiteral("jobPIN"));
}
