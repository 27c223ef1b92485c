// Re-announcing every option after a replacing preset, and removing the panel's private entries
// when the panel or the page-setup sheet finishes.
#include "HXPrintInfo_JWAdditions_p.h"
#include "JWPrintInfoKeys.h"

void HXPrintInfo::sendDidChangeValueForAllKeys()
{
    static const char *const keys[] = {
        "numCopies", "duplexMode", "colorModel", "paperSizeObject", "paperOrientation", "paperScaling",
        "mediaType", "feedFromSlot", "quality", "nUpRowsColumns", "nUpLayoutDirection", "pageBorderType",
        "bookletStyle", "flipHorizontal", "collatePages", "pagesToPrint", "pageOrder",
        "scaleToFitPaperSize", "destinationPaperSize", "usingSuggestedPaper", "scaleDownOnly",
        "watermarkLocation", "watermarkJustification", "watermarkText", "faxRecipientList",
        "faxDialingPrefix", "faxUseCoverPage", "faxCoverPageSubject", "faxCoverPageMessage",
        "finishingOptionSelection", "finishingTemplate", "stapleFinishing", "punchFinishing",
        "foldFinishing", "lamintateFinishing", "coatFinishing", "trimFinishing", "outputBin",
        "pageStackOrder", "jobPIN", "jobAccountID",
    };
    for (const char *key : keys)
        sendDidChangeValueForKey(QString::fromLatin1(key));
}

// The page ranges and the titles of the opened panes stay: they reach the application with its
// print info, and the titles keep growing across runs of the panel.
void HXPrintInfo::cleanPrintInfoDictionary()
{
    removeDictionaryValues({
        kJWCurrentPrinterKey, kJWPesetKey, kJWPaperSizeKey, kJWSavedColorModelKey, kJWPageCountKey,
        kJWDestinationPaperKey, kJWSuggestedPaperKey, kJWUsingSuggestedPaper,
        kJWFinishingOptionSelectionKey, kJWDestinationTypeKey, kJWDestinationFormatKey,
        kJWDestinationURLKey, kJWDismissalActionKey, kJWHidesFileExtensionKey, kJWDavrelTagNamesKey,
        kJWPageFormatPrinterKey, kJWPanelOptionFlagsKey, kJWOrigPrintInfoKey, kJWAppliedPresetsListKey,
        kJWPresetsControllerKey, kJWPrintButtonTitleKey, kJWPrintButtonEnabledKey, kJWRemotePDEHostKey,
    });
    if (JWPrintSession())
        JWSetUsingRemoteObjects(JWPrintSession(), false);
    if (JWPrintSettings())
        JWSetUsingRemoteObjects(JWPrintSettings(), false);
    if (JWPageFormat())
        JWSetUsingRemoteObjects(JWPageFormat(), false);
}
