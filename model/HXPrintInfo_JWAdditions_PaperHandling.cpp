// Paper handling: collation, page selection and order, the page-to-paper mapping flags, the colour
// model put aside while a monochrome printer is current, and the library's remote-object switch.
#include "HXPrintInfo_JWAdditions_p.h"
#include "JWPrintInfoKeys.h"
#include "JWPrintInfoTypes.h"
#include "JWPrinterOptionApprover.h"

using namespace JWPrintInfoStore;

bool HXPrintInfo::collatePages() const
{
    bool collate = true;
    // If the settings cannot be read, the answer is collated, the same as the starting value.
    if (JWGetCollate(JWPrintSettings(), &collate) != kJWNoErr)
        return true;
    return collate;
}

void HXPrintInfo::setCollatePages(bool collate)
{
    if (collate == collatePages())
        return;
    setValueInPrintSettings(collate, kJWPrintSettingsCollateKey);
    sendDidChangeValueForKey(QStringLiteral("collatePages"));
    sendJWPrintSettingsChangedNotification();
}

int64_t HXPrintInfo::pagesToPrint() const
{
    // The match is exact and case-sensitive; a missing setting or any other text means all pages.
    const QString set = stringSetting(*this, kJWPageSetKey);
    if (set == QLatin1String("even"))
        return kJWPagesToPrintEven;
    if (set == QLatin1String("odd"))
        return kJWPagesToPrintOdd;
    return kJWPagesToPrintAll;
}

void HXPrintInfo::setPagesToPrint(int64_t pages)
{
    if (pages == pagesToPrint())
        return;
    // Stays an invalid variant for all pages and for any unknown number, so no page set is left in
    // the settings. pagesToPrint() then reads that absence as all pages.
    QVariant value;
    if (pages == kJWPagesToPrintOdd)
        value = QStringLiteral("odd");
    else if (pages == kJWPagesToPrintEven)
        value = QStringLiteral("even");
    setValueInPrintSettings(value, kJWPageSetKey);
    sendDidChangeValueForKey(QStringLiteral("pagesToPrint"));
}

int64_t HXPrintInfo::pageOrder() const
{
    const QString order = stringSetting(*this, kJWOutputOrderKey);
    if (order == QLatin1String("Normal"))
        return kJWPageOrderNormal;
    if (order == QLatin1String("Reverse"))
        return kJWPageOrderReverse;
    return kJWPageOrderAutomatic;
}

void HXPrintInfo::setPageOrder(int64_t order)
{
    const int64_t current = pageOrder();
    if (order == current)
        return;
    // "Automatic" is needed for the approval only; it is not what gets stored.
    const auto choice = [](int64_t o) {
        switch (o) {
        case kJWPageOrderNormal: return QStringLiteral("Normal");
        case kJWPageOrderReverse: return QStringLiteral("Reverse");
        default: return QStringLiteral("Automatic");
        }
    };
    // A refusal falls back to the order in force: with Normal current and Reverse refused,
    // "Normal" is written again and announced, so that the panes can show it. Approved automatic
    // order removes the setting instead.
    const bool approved = approvePrinterOption(kJWOutputOrderKey, choice(order));
    const int64_t effective = approved ? order : current;
    // Automatic order is the absence of the setting: the printer's own default then applies.
    const bool explicitOrder = effective == kJWPageOrderNormal || effective == kJWPageOrderReverse;
    setValueInPrintSettings(explicitOrder ? QVariant(choice(effective)) : QVariant(), kJWOutputOrderKey);
    sendDidChangeValueForKey(QStringLiteral("pageOrder"));
}

// ---- Page-to-paper mapping ---------------------------------------------------------------------

bool HXPrintInfo::scaleToFitPaperSize() const
{
    const QVariant v = setting(*this, kJWPageToPaperMappingTypeKey);
    // A value that is not a number never counts as scale to fit, whatever it would convert to.
    return isNumber(v) && int32_t(v.toLongLong()) == kJWPageToPaperMappingScaleToFit;
}

bool HXPrintInfo::usingSuggestedPaper() const
{
    const auto v = integerEntry(*this, kJWUsingSuggestedPaper);
    // Only the low eight bits decide: 1 reads as true, 256 as false. No entry means no.
    return v && (uint8_t(*v) != 0);
}

void HXPrintInfo::setUsingSuggestedPaper(bool usingSuggested)
{
    if (usingSuggested == usingSuggestedPaper())
        return;
    setDictionaryValue(kJWUsingSuggestedPaper, usingSuggested);
    sendDidChangeValueForKey(QStringLiteral("usingSuggestedPaper"));
}

// The setting has the opposite sense, allowing scaling up, so the answer is its negation: stored
// false gives true here.
bool HXPrintInfo::scaleDownOnly()
{
    const auto allowScalingUp = booleanSetting(*this, kJWPageToPaperMappingAllowScalingUpKey);
    if (!allowScalingUp) {
        // Fresh settings allow scaling up; record that so the job and the panes agree on it.
        setValueInPrintSettings(true, kJWPageToPaperMappingAllowScalingUpKey);
        return false;
    }
    return !*allowScalingUp;
}

void HXPrintInfo::setScaleDownOnly(bool scaleDownOnly)
{
    // The parameter hides the method of the same name, hence this->. The getter may also record
    // the default, so passing false on fresh settings ends here with scaling up stored as allowed.
    if (scaleDownOnly == this->scaleDownOnly())
        return;
    setValueInPrintSettings(!scaleDownOnly, kJWPageToPaperMappingAllowScalingUpKey);
    sendDidChangeValueForKey(QStringLiteral("scaleDownOnly"));
}

// ---- Colour model put aside, remote objects ----------------------------------------------------

QString HXPrintInfo::savedColorModel() const
{
    return stringEntry(*this, kJWSavedColorModelKey);
}

void HXPrintInfo::setSavedColorModel(const QString &colorModel)
{
    // Null and empty text mean different things and must stay distinct: setCurrentPrinter() passes
    // null when nothing is put aside any more, and empty when a model was put aside although none
    // had been stored. Nothing is announced here.
    setDictionaryValue(kJWSavedColorModelKey, textValue(colorModel));
}

void HXPrintInfo::updateUsingRemoteObjects()
{
    const auto printer = currentPrinterApprover();
    // Only a current printer that answers yes to isWiskel() turns remote objects off; with no
    // printer they are on.
    const bool useRemote = !(printer && printer->isWiskel());
    // Session, settings and page format are tested one by one, so a missing one does not keep the
    // others from getting the same switch. setCurrentPrinter() calls this before it announces the
    // new printer.
    if (JWPrintSession())
        JWSetUsingRemoteObjects(JWPrintSession(), useRemote);
    if (JWPrintSettings())
        JWSetUsingRemoteObjects(JWPrintSettings(), useRemote);
    if (JWPageFormat())
        JWSetUsingRemoteObjects(JWPageFormat(), useRemote);
}
