// Marking the whole PPD from a print info (after a printer switch or a preset) and writing the
// marked choices back into its print settings.
#include "JW_PPDWrapper.h"
#include "JW_PPDWrapper_p.h"

#include "model/JWPrintInfoKeys.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "printing/JWPaper.h"
#include "printing/JWPreferences.h"
#include "printing/JWPrintSettings.h"
#include "printing/JWPrinter.h"
#include "printing/JWPrinterPapers.h"

#include <QMetaType>
#include <cups/cups.h>
#include <cups/ppd.h>

using namespace jwppd;

namespace {

// Keys this file reads, writes or removes in the print settings. The feed keys among them are kept
// exclusive by step 3 of markPPDFromSettings: choosing one way of feeding removes the keys of the
// others.
const QString kPrimaryPaperFeedKey = QStringLiteral("com.zelto.print.PrintSettings.JWPrimaryPaperFeed");
const QString kSecondaryPaperFeedKey = QStringLiteral("com.zelto.print.PrintSettings.JWSecondaryPaperFeed");
const QString kTraySwitchKey = QStringLiteral("com.zelto.print.PrintSettings.JWPSTraySwitch");
const QString kMediaNameKey = QStringLiteral("com.zelto.print.PageToPaperMappingMediaName");
const QString kPaperInfoIsSuggestedKey = QStringLiteral("PaperInfoIsSuggested");
const QString kManualFeedKey = QStringLiteral("ManualFeed");
const QString kDInputSlotKey = QStringLiteral("ZL_D_InputSlot");
const QString kFirstPageInputSlotKey = QStringLiteral("ZL_FIRSTPAGE_InputSlot");
const QString kFirstPageManualFeedKey = QStringLiteral("ZL_FIRSTPAGE_ManualFeed");

// A failed read and a missing key both come back as an invalid QVariant, so callers need no status
// and can chain conversions such as toList(), which then gives an empty list.
QVariant value(JWPrintSettings settings, const QString &key)
{
    QVariant v;
    if (JWPrintSettingsGetValue(settings, key, &v) != kJWNoErr)
        return {};
    return v;
}

// Presence only, whatever the type. A key holding something other than text still counts as set,
// so its branch is taken and the conversion fails there.
bool has(JWPrintSettings settings, const QString &key)
{
    return value(settings, key).isValid();
}

// A text setting; none when missing or not text.
std::optional<QString> text(JWPrintSettings settings, const QString &key)
{
    const QVariant v = value(settings, key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

// Empty when the key is missing, is not text, or does not convert to ASCII. Callers that must tell
// these apart ask has() first.
std::optional<QByteArray> asciiText(JWPrintSettings settings, const QString &key)
{
    const auto t = text(settings, key);
    return t ? toAscii(*t) : std::nullopt;
}

// The status is dropped. Where a failed write has to stop the ones after it, the code calls
// JWPrintSettingsSetValue directly.
void set(JWPrintSettings settings, const QString &key, const QVariant &v)
{
    JWPrintSettingsSetValue(settings, key, v, false);
}

// Removal is a write of an invalid QVariant, which has() reports as absent.
void remove(JWPrintSettings settings, const QString &key)
{
    JWPrintSettingsSetValue(settings, key, QVariant(), false);
}

// Steps 4 and 6 skip such a group, so print settings neither change nor record which hardware the
// printer has installed.
bool isInstallableGroup(const ppd_group_t &group)
{
    return equals(group.text, "InstallableOptions") || equals(group.name, "InstallableOptions");
}

// The choice an option takes from the settings for the libcups option list; empty: left alone.
QByteArray choiceFromSettings(const ppd_option_t &option, JWPrintSettings settings)
{
    // The case numbers below are the positions documented for getIndexOfSetting. "General" (0) and
    // unlisted keywords (-1) both reach the default case.
    const QString keyword = QString::fromLatin1(option.keyword);
    switch (JW_PPDWrapper::getIndexOfSetting(keyword)) {
    // Paper and slot were settled by step 3, so entering them in the list here could override that
    // result.
    case 1: // Collate
    case 4: // InputSlot, ManualFeed
    case 5: // PageSize
    case 6: // PageRegion
        return {};
    case 2: { // Duplex
        // Three sources in order: the duplex mode, the text key, the PPD default. A mode that is
        // neither of the two duplex values gives "None".
        uint32_t mode = 0;
        if (JWGetDuplex(settings, &mode) == kJWNoErr)
            return mode == kJWDuplexTumble ? "DuplexTumble" : mode == kJWDuplexNoTumble ? "DuplexNoTumble" : "None";
        // A text key that is present but unusable gives an empty choice, so the option is left
        // alone instead of falling back to its default.
        if (has(settings, kJWDuplexKey))
            return asciiText(settings, kJWDuplexKey).value_or(QByteArray());
        return option.defchoice;
    }
    // The value is a list of two entries, keyword then choice, as step 6 writes it; entry 1 is the
    // choice. A shorter list, or a second entry that is not text, leaves the option alone.
    case 3: { // TraySwitch
        const QVariantList tray = value(settings, kTraySwitchKey).toList();
        if (tray.size() < 2 || tray.at(1).typeId() != QMetaType::QString)
            return {};
        return toAscii(tray.at(1).toString()).value_or(QByteArray());
    }
    // Without a setting the option goes back to its PPD default, so a mark left from earlier
    // settings does not survive. A setting that is not text yields an empty choice and is skipped.
    default:
        if (has(settings, keyword)) {
            const auto t = text(settings, keyword);
            return t ? toUtf8(*t).value_or(QByteArray()) : QByteArray();
        }
        return option.defchoice;
    }
}

} // namespace

// The order matters: installed hardware first, then paper and feed, then the remaining options,
// which have to give way to the paper, and last the resulting marks are copied back. Without a
// printer, a PPD or a print info, or for a driverless printer, neither marks nor settings are
// touched.
void JW_PPDWrapper::markPPDFromSettings(const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (!m_jwPrinter || isDriverless() || !m_ppd || !printInfo)
        return;
    JWPrintSettings settings = printInfo->JWPrintSettings();
    JWTicketRef settingsTicket = JWPrintSettingsGetTicket(settings);

    // Step 2: only the installed-options configuration survives.
    markInstallableOptionDefaultsOnly();
    // Step 3 chooses paper and feed afresh, so no earlier mark of theirs may remain. Step 4 passes
    // over the same keywords, so it does not put them back on the list either.
    for (const char *option : {"PageSize", "PageRegion", "InputSlot", "ManualFeed", "Collate"})
        unmarkOption(option);

    // Step 3: the destination sheet and the slot it is fed from.
    JWTicketRef documentPaper = nullptr;
    JWTicketGetTicket(JWPageFormatGetTicket(printInfo->JWPageFormat()), kJWPaperInfoTicketType, 0, &documentPaper);
    // Without a document paper, step 3 is skipped whole and the steps after it still run, with no
    // paper chosen here.
    if (documentPaper) {
        m_usingSuggestedPaper = false;
        JWRef<JWOpaqueTicket> suggested;
        bool isSubstitute = false;
        const JWStatus status = RXBCreateSuggestedPaper(m_jwPrinter, documentPaper, suggested.outPtr(), &isSubstitute);
        // Only the paper part is given up; the other options are still marked and written back.
        if (status != kJWNoErr || !suggested) {
            qCWarning(lcFendrelPPD, "%s: Error %d creating suggested paper! Constraint handling and settings may not work properly!",
                      HX_METHOD, int(status));
        } else {
            // Only a numeric 2 means scale to fit. Booleans and text are excluded because QVariant
            // would convert them to int as well, so the text "2" counts as no scaling.
            bool scaleToFit = false;
            const QVariant mapping = value(settings, kJWPageToPaperMappingTypeKey);
            if (mapping.typeId() != QMetaType::Bool && mapping.canConvert<int>() && mapping.typeId() != QMetaType::QString)
                scaleToFit = mapping.toInt() == 2;

            // Each holder owns one reference, whichever ticket it stands for.
            JWRef<JWOpaqueTicket> destination(createDestinationSheetTicket(scaleToFit, printInfo));
            // With no destination sheet, the suggested paper takes its place, and the flag carries
            // that fact into the settings and the print info below.
            if (!destination) {
                destination = JWRef<JWOpaqueTicket>::retained(suggested.get());
                m_usingSuggestedPaper = true;
            }

            char nameBuffer[512] = {};
            bool found = false, turned = false, custom = false;
            getMatchedMediaNameFromPrinter(m_jwPrinter, destination.get(), m_ppd, nameBuffer, sizeof nameBuffer,
                                           &found, &turned, &custom);
            // An empty name means no paper matched. Marking and the settings writes are then
            // skipped, but the paper objects are still stored at the end of this step.
            QByteArray mediaName(nameBuffer);

            remove(settings, kPrimaryPaperFeedKey);
            remove(settings, kSecondaryPaperFeedKey);

            // Stays false until a paper outcome is reached that the settings may record.
            bool writeMapping = false;
            if (!mediaName.isEmpty()) {
                bool slotSettled = false;
                // A stored slot takes precedence over manual feed. If the slot turns out unusable,
                // the manual feed key is not tried; control goes to the unsettled branch, which
                // removes both.
                if (has(settings, kJWInputSlotKey)) {
                    const auto slot = asciiText(settings, kJWInputSlotKey);
                    // The slot is marked before the paper, so the paper is tried together with it.
                    // Both have to succeed for the slot to count as settled.
                    if (slot && isOptionChoiceAvailable("InputSlot", slot->constData(), true)) {
                        if (markPageSizeOrPageRegion(mediaName.constData(), false)) {
                            // With a slot in use, manual feed is switched off in the marks and its
                            // key dropped. The result is ignored, as the slot stands either way.
                            isOptionChoiceAvailable("ManualFeed", "False", true);
                            remove(settings, kManualFeedKey);
                            slotSettled = true;
                        } else {
                            // The paper was refused with this slot, so the trial mark is taken
                            // back before the paper is tried again without a slot.
                            unmarkOption("InputSlot");
                        }
                    }
                } else if (has(settings, kManualFeedKey)) {
                    // Same sequence as for the slot. Any available choice settles the feed,
                    // "False" included.
                    const auto feed = asciiText(settings, kManualFeedKey);
                    if (feed && isOptionChoiceAvailable("ManualFeed", feed->constData(), true)) {
                        if (markPageSizeOrPageRegion(mediaName.constData(), false)) {
                            remove(settings, kJWInputSlotKey);
                            slotSettled = true;
                        } else {
                            unmarkOption("ManualFeed");
                        }
                    }
                }

                if (slotSettled) {
                    // The first page's feed is checked without marking it, because the marks
                    // describe the main feed. A first-page slot wins over first-page manual feed;
                    // if that slot is unavailable, both keys go.
                    if (has(settings, kFirstPageInputSlotKey)) {
                        const auto first = asciiText(settings, kFirstPageInputSlotKey);
                        if (!first || !isOptionChoiceAvailable("InputSlot", first->constData(), false))
                            remove(settings, kFirstPageInputSlotKey);
                        remove(settings, kFirstPageManualFeedKey);
                    } else if (has(settings, kFirstPageManualFeedKey)) {
                        const auto first = asciiText(settings, kFirstPageManualFeedKey);
                        if (!first || !isOptionChoiceAvailable("ManualFeed", first->constData(), false))
                            remove(settings, kFirstPageManualFeedKey);
                        remove(settings, kFirstPageInputSlotKey);
                    }
                    // Goes with the write in the branch below: the key is removed when a feed was
                    // settled and set when none was.
                    remove(settings, kDInputSlotKey);
                    writeMapping = true;
                } else {
                    // No feed was settled, so the paper is marked on its own. If it is refused,
                    // another PageSize choice is sought; if none is found, or the PPD has no
                    // PageSize, the original sheet is still recorded.
                    bool ticketFailed = false;
                    if (!markPageSizeOrPageRegion(mediaName.constData(), true)) {
                        if (ppd_option_t *pageSize = findOption("PageSize")) {
                            ppd_choice_t *choice = nullptr;
                            if (!findAndMarkPPDChoice(pageSize, &choice)) {
                                qCWarning(lcFendrelPPD, "%s: Couldn't determine a non-conflicting setting for the paper. "
                                          "There must be conflicting installable options!", HX_METHOD);
                            } else {
                                JWRef<JWOpaqueTicket> replacement;
                                const JWStatus s = JWCreatePaperInfoTicketFromPPDPaperName(
                                    m_ppd, QString::fromUtf8(choice->choice), replacement.outPtr());
                                if (s != kJWNoErr || !replacement) {
                                    qCWarning(lcFendrelPPD, "%s: couldn't create new destination sheet for %s", HX_METHOD,
                                              choice->choice);
                                    // Keeps the settings from recording a sheet that has no
                                    // ticket. The original destination is still handed to
                                    // storePaperObjects.
                                    ticketFailed = true;
                                } else {
                                    // Ticket, name, flag and scaling have to change together. For
                                    // example, if A4 is refused and "Letter" is found, the
                                    // destination becomes the Letter ticket, the name "Letter",
                                    // and the mapping type is written as 2.
                                    destination = std::move(replacement);
                                    mediaName = choice->choice;
                                    if (!markPageSizeOrPageRegion(mediaName.constData(), true))
                                        qCWarning(lcFendrelPPD, "%s: couldn't mark PageSize for destination sheet %s!",
                                                  HX_METHOD, mediaName.constData());
                                    m_usingSuggestedPaper = false;
                                    scaleToFit = true;
                                }
                            }
                        }
                    }
                    set(settings, kDInputSlotKey, QString(QLatin1String("")));
                    // No feed was accepted, so no feed request, for the first page or the others,
                    // may stay in the settings.
                    for (const QString &key : {kJWInputSlotKey, kManualFeedKey, kFirstPageInputSlotKey, kFirstPageManualFeedKey})
                        remove(settings, key);
                    writeMapping = !ticketFailed;
                }
            }

            if (writeMapping) {
                // Each write ends the recording when it fails.
                if (JWPrintSettingsSetValue(settings, kPaperInfoIsSuggestedKey, m_usingSuggestedPaper, false) == kJWNoErr
                    && JWTicketSetTicket(settingsTicket, destination.get(), 0) == kJWNoErr) {
                    // A name that does not convert to ASCII is left out and the mapping type is
                    // still written; only a failed write of the name holds the type back. The type
                    // is 2 for scale to fit and 1 otherwise, matching the test for 2 above.
                    const auto ascii = toAscii(QString::fromUtf8(mediaName));
                    if (!ascii || JWPrintSettingsSetValue(settings, kMediaNameKey, QString::fromLatin1(*ascii), false) == kJWNoErr)
                        JWPrintSettingsSetValue(settings, kJWPageToPaperMappingTypeKey, int32_t(scaleToFit ? 2 : 1), false);
                }
            }

            // Runs even when nothing was written to the settings, and may change
            // m_usingSuggestedPaper on the way, so the flag is read again only after it.
            storePaperObjects(destination.get(), QString::fromUtf8(mediaName), suggested.get(), isSubstitute);
            // The parameter hides the method of the same name, hence this->. The flag goes to the
            // wrapper's own print info, while the settings belong to the one passed in.
            if (const auto own = this->printInfo())
                own->setUsingSuggestedPaper(m_usingSuggestedPaper);
            // The destination setter's approval records its own view of the flag; the job reads
            // the settings, so they say what the print info says.
            if (writeMapping)
                JWPrintSettingsSetValue(settings, kPaperInfoIsSuggestedKey, m_usingSuggestedPaper, false);
        }
    }

    // Step 4: every other option from the settings, or at its PPD default.
    int numOptions = 0;
    // The list must start as null with a count of 0, since cupsAddOption allocates and grows it.
    // Nothing is marked while it is being gathered.
    cups_option_t *options = nullptr;
    for (int g = 0; g < m_ppd->num_groups; ++g) {
        const ppd_group_t &group = m_ppd->groups[g];
        if (isInstallableGroup(group))
            continue;
        for (int o = 0; o < group.num_options; ++o) {
            const QByteArray choice = choiceFromSettings(group.options[o], settings);
            // A choice longer than any PPD keyword is no choice of this option; cutting it could
            // make it another one. Such a setting is left as it is, unless it is a custom value,
            // which libcups takes through the option's custom parameters whatever its length.
            const bool customValue = (choice.startsWith("Custom.") || choice.startsWith('{'))
                                     && findCustomOption(group.options[o].keyword);
            if (choice.isEmpty() || (choice.size() > kMaxKeywordBytes && !customValue))
                continue;
            // libcups keeps its own copies of keyword and value, so the local byte array may go
            // out of scope.
            numOptions = cupsAddOption(group.options[o].keyword, choice.constData(), numOptions, &options);
        }
    }

    // Step 5: libcups settles the remaining conflicts in favour of the paper.
    if (numOptions > 0) {
        // The marked paper is passed as the choice to keep, so the other options are changed
        // around it. Without a marked paper both arguments are null and only the list itself is
        // resolved.
        const char *favoured = findOption("PageSize") ? "PageSize" : "PageRegion";
        ppd_choice_t *favouredChoice = findMarkedChoice(favoured);
        if (cupsResolveConflicts(m_ppd, favouredChoice ? favoured : nullptr,
                                 favouredChoice ? favouredChoice->choice : nullptr, &numOptions, &options))
            cupsMarkOptions(m_ppd, numOptions, options);
        else
            qCWarning(lcFendrelPPD, "%s: The print settings cause conflicts in the PPD that cannot be resolved by CUPS",
                      HX_METHOD);
    }
    // The list is released whether or not the conflicts could be resolved. When they could not,
    // none of it was marked, and step 6 writes back the marks as they stood before.
    freeOptions(numOptions, options);

    // Step 6: the marks back into the settings.
    for (int g = 0; g < m_ppd->num_groups; ++g) {
        const ppd_group_t &group = m_ppd->groups[g];
        if (isInstallableGroup(group))
            continue;
        for (int o = 0; o < group.num_options; ++o) {
            ppd_option_t *option = &group.options[o];
            // An option without a mark has nothing to report, so its setting stays as it is.
            ppd_choice_t *marked = findMarkedChoice(option->keyword);
            if (!marked)
                continue;
            const QString keyword = QString::fromLatin1(option->keyword);
            switch (getIndexOfSetting(keyword)) {
            // The paper was recorded in step 3 as ticket and media name, so it gets no setting
            // under its keyword here.
            case 5:
            case 6:
                break;
            case 2: { // Duplex
                // When both two-sided choices clash with the installed options, the duplex
                // settings are left untouched, the text key included.
                if (hasInstallableConflict(option->keyword, "DuplexNoTumble")
                    && hasInstallableConflict(option->keyword, "DuplexTumble"))
                    break;
                const uint32_t mode = equals(marked->choice, "DuplexTumble") ? kJWDuplexTumble
                                      : equals(marked->choice, "DuplexNoTumble") ? kJWDuplexNoTumble
                                                                                 : kJWDuplexNone;
                // The mode is not written when the mark is the default and no mode was stored.
                // With default "None", a marked "None" adds nothing, but it does replace a stored
                // tumble mode.
                uint32_t stored = 0;
                const bool hasMode = JWGetDuplex(settings, &stored) == kJWNoErr;
                if (!(equals(marked->choice, option->defchoice) && !hasMode))
                    JWSetDuplex(settings, mode, false);
                // Dropping the text key loses nothing even when no mode was written: the mark is
                // then the default, which choiceFromSettings returns when both are missing.
                remove(settings, kJWDuplexKey);
                break;
            }
            // Written even for the default choice, in the two-entry form choiceFromSettings reads.
            case 3: // TraySwitch
                set(settings, kTraySwitchKey, QVariantList{QStringLiteral("TraySwitch"), QString::fromUtf8(marked->choice)});
                break;
            // InputSlot, ManualFeed and Collate land here too, so a feed marked in step 3 is
            // written under its own keyword.
            default: {
                const auto key = fromUtf8(option->keyword);
                QString choice = settingsValueForMarkedChoice(option, marked);
                if (!key || choice.isNull())
                    break;
                // A non-default choice is always written; a default one only replaces an existing
                // setting. With default "Plain", a marked "Plain" adds no key, but it overwrites a
                // stored "Thick" that conflict resolution turned down.
                if (!equals(marked->choice, option->defchoice)) {
                    set(settings, *key, choice);
                    qCDebug(lcFendrelPPD, "%s: %s marked choice = %s", HX_METHOD, option->keyword, marked->text);
                } else if (has(settings, *key)) {
                    set(settings, *key, choice);
                }
                break;
            }
            }
        }
    }
    // Step 7, telling a connected remote pane service, belongs to the extension host.
    notifyRemotePanes(printInfo);
}

// How a custom choice is written: "Custom.<value>" for one parameter, "{Name=Value ...}" for
// several, each in the form libcups reads back (points carry their unit).
QString JW_PPDWrapper::settingsValueForMarkedChoice(ppd_option_t *option, ppd_choice_t *choice) const
{
    // Text that does not convert gives a null string, which the caller takes as nothing to write.
    const auto text = fromUtf8(choice->choice);
    if (!text)
        return {};
    if (*text != QLatin1String("Custom"))
        return *text;
    // A "Custom" choice without custom parameters has no value to attach and is written as the
    // bare keyword.
    ppd_coption_t *coption = findCustomOption(option->keyword);
    if (!coption)
        return *text;
    const bool metric = RXBIsMetric();
    QStringList parts;
    int count = 0;
    // These calls move a cursor kept in the option's own parameter list, so each walk has to
    // finish before the next starts again from the first parameter.
    for (ppd_cparam_t *p = ppdFirstCustomParam(coption); p; p = ppdNextCustomParam(coption))
        ++count;
    if (count == 0)
        return *text;
    if (count == 1) {
        ppd_cparam_t *p = ppdFirstCustomParam(coption);
        // The unit suffix has to agree with the number getCustomParam returns. A length of 2.5 on
        // a metric system becomes "Custom.2.5cm".
        QString v = getCustomParam(option->keyword);
        if (p->type == PPD_CUSTOM_POINTS)
            v += metric ? QStringLiteral("cm") : QStringLiteral("in");
        return QStringLiteral("Custom.") + v;
    }
    // Two parameters A and B give "{A=1 B=2}". Step 4 recognises a custom value by the leading
    // brace, or by "Custom.", and exempts it from the length limit.
    for (ppd_cparam_t *p = ppdFirstCustomParam(coption); p; p = ppdNextCustomParam(coption))
        parts << QString::fromUtf8(p->name) + u'=' + customParamSetting(p);
    return u'{' + parts.join(u' ') + u'}';
}
