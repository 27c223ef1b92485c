// Marked PPD choices carried back into the print info: one choice into the print settings under
// the key the rest of the system reads, and the paper that stands for the destination sheet.
#include "JW_PPDWrapper.h"
#include "JW_PPDWrapper_p.h"

#include "model/JWPrintInfoKeys.h"
#include "platform/hx/HXPrintInfo.h"
#include "printing/JWPrintSettings.h"
#include "printing/JWPrinterPapers.h"

#include <cups/ppd.h>

using namespace jwppd;

namespace {

// Unlike the plain string settings, this key holds a two-item list of the keyword and its choice.
const QString kTraySwitchKey = QStringLiteral("com.zelto.print.PrintSettings.JWPSTraySwitch");
// Must match the key willChangePageToPaperMapping writes, or a suggested sheet would be taken for
// one the user chose.
const QString kPaperInfoIsSuggestedKey = QStringLiteral("PaperInfoIsSuggested");

void setValue(JWPrintSettings settings, const QString &key, const QVariant &value)
{
    JWPrintSettingsSetValue(settings, key, value, false);
}

// The key is cleared by storing an invalid QVariant, the same way the mapping code clears a stale
// media name.
void removeValue(JWPrintSettings settings, const QString &key)
{
    JWPrintSettingsSetValue(settings, key, QVariant(), false);
}

} // namespace

// Writes settings only; marking the PPD is a separate call that the validation methods make first.
// A null option or print info is ignored, and a null choice is stored as an empty string.
void JW_PPDWrapper::markPrintSettings(const char *option, const char *choice,
                                      const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (!option || !printInfo)
        return;
    JWPrintSettings settings = printInfo->JWPrintSettings();
    const QString value = QString::fromUtf8(choice ? choice : "");
    const QString key = QString::fromLatin1(option);

    if (equals(option, "Duplex")) {
        // DuplexTumble gives 3, DuplexNoTumble gives 2, and any other choice, such as None, gives
        // 1.
        const int mode = value == QLatin1String("DuplexTumble") ? 3 : value == QLatin1String("DuplexNoTumble") ? 2 : 1;
        setValue(settings, kJWPrintSettingsDuplexKey, QVariant(int32_t(mode)));
        // The other duplex key is cleared so that it cannot contradict the mode just written.
        removeValue(settings, kJWDuplexKey);
        printInfo->sendDidChangeValueForKey(QStringLiteral("duplexMode"));
    } else if (equals(option, "TraySwitch")) {
        setValue(settings, kTraySwitchKey, QVariantList{QStringLiteral("TraySwitch"), value});
    } else if (equals(option, "InputSlot")) {
        // InputSlot, ZL_D_InputSlot and ManualFeed exclude each other: choosing one removes the
        // other two, so that two paper sources are never left side by side. A new source option
        // would have to join this scheme in each of the branches.
        setValue(settings, kJWInputSlotKey, value);
        removeValue(settings, QStringLiteral("ZL_D_InputSlot"));
        removeValue(settings, QStringLiteral("ManualFeed"));
    } else if (equals(option, "ManualFeed")) {
        // Only "True" selects manual feed and drops the tray keys. Any other choice just ends
        // manual feed and leaves a stored tray alone.
        if (value == QLatin1String("True")) {
            setValue(settings, QStringLiteral("ManualFeed"), value);
            removeValue(settings, QStringLiteral("ZL_D_InputSlot"));
            removeValue(settings, kJWInputSlotKey);
        } else {
            removeValue(settings, QStringLiteral("ManualFeed"));
        }
    } else if (equals(option, "ZL_D_InputSlot")) {
        setValue(settings, QStringLiteral("ZL_D_InputSlot"), QString(QLatin1String("")));
        removeValue(settings, kJWInputSlotKey);
        removeValue(settings, QStringLiteral("ManualFeed"));
    } else if (equals(option, "MirrorPrint")) {
        // Mirroring is kept under two keys, which must be written together to stay in step.
        setValue(settings, kJWMirrorKey, value);
        setValue(settings, kJWMirrorPrintOption, value);
        printInfo->sendDidChangeValueForKey(QStringLiteral("flipHorizontal"));
    } else if (equals(option, "OutputOrder")) {
        setValue(settings, kJWOutputOrderKey, value);
        printInfo->sendDidChangeValueForKey(QStringLiteral("pageOrder"));
    } else if (equals(option, "PageSize") || equals(option, "PageRegion")) {
        // The paper is recorded by the paper validation, never as an option.
    } else {
        // Options without a special key are stored under their own PPD keyword.
        setValue(settings, key, value);
    }
}

// Returns a retained ticket that the caller must release, or null when pages are not scaled, the
// sheet is only the printer's suggestion, no sheet is stored, or the printer cannot take it.
JWTicketRef JW_PPDWrapper::createDestinationSheetTicket(bool scaleToFit, const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (!scaleToFit || !printInfo)
        return nullptr;
    JWPrintSettings settings = printInfo->JWPrintSettings();
    QVariant suggested;
    // A missing value or one that is not a bool does not stop the search; only a stored true does.
    if (JWPrintSettingsGetValue(settings, kPaperInfoIsSuggestedKey, &suggested) == kJWNoErr
        && suggested.typeId() == QMetaType::Bool && suggested.toBool())
        return nullptr;
    JWTicketRef paper = nullptr;
    if (JWTicketGetTicket(JWPrintSettingsGetTicket(settings), kJWPaperInfoTicketType, 0, &paper) != kJWNoErr || !paper)
        return nullptr;
    if (!paperIsSupportedForThisPrinter(paper))
        return nullptr;
    // The ticket belongs to the print settings, so it is retained to outlive a later change of the
    // sheet.
    return JWTicketRetain(paper);
}

bool JW_PPDWrapper::paperIsSupportedForThisPrinter(JWTicketRef paperTicket) const
{
    if (!m_jwPrinter)
        return false;
    char name[512] = {};
    bool found = false, turned = false, custom = false;
    // Support means that the printer has a media name for the paper without turning it, the same
    // condition the mapping sets before it accepts a sheet.
    const JWStatus status = getMatchedMediaNameFromPrinter(m_jwPrinter, paperTicket, m_ppd, name, sizeof name,
                                                           &found, &turned, &custom);
    return status == kJWNoErr && found && !turned;
}
