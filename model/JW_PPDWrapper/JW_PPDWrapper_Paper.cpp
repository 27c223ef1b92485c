// Judging paper changes: the document's paper, the destination sheet with page-to-paper mapping,
// and a destination media name against the PPD's constraints.
#include "JW_PPDWrapper.h"
#include "JW_PPDWrapper_p.h"
#include "JWPPDConflictResolver.h"

#include "model/JWPrintInfoKeys.h"
#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "printing/JWPageFormat.h"
#include "printing/JWPaper.h"
#include "printing/JWPrintSettings.h"
#include "printing/JWPrinterPapers.h"

#include <cups/cups.h>
#include <cups/ppd.h>

using namespace jwppd;

namespace {

// Written at the end of willChangePageToPaperMapping and read back by willChangeOption, which
// looks the sheet up in the PPD by this name. The same literal is defined again beside that
// method, so the two must stay equal.
const QString kMediaNameKey = QStringLiteral("com.zelto.print.PageToPaperMappingMediaName");
// Stored as a bool. createDestinationSheetTicket tests the type as well as the value, so another
// type would not count as a suggestion there.
const QString kPaperInfoIsSuggestedKey = QStringLiteral("PaperInfoIsSuggested");


// A missing key and a value of another type both give a null string, which is what the callers'
// isNull() fallbacks test for.
QString textItem(const QVariantMap &paperInfo, const QString &key)
{
    const QVariant v = paperInfo.value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// The rectangle is read through a temporary ticket, because the typed getter works on tickets and
// not on dictionaries. JWRef releases the ticket on every return path.
JWRect paperRect(const QVariantMap &paperInfo)
{
    JWRef<JWOpaqueTicket> ticket;
    if (JWTicketCreateFromDict(paperInfo, kJWPaperInfoTicketType, ticket.outPtr()) != kJWNoErr || !ticket)
        return {};
    return JWTicketGetThisJWRect(ticket.get(), kJWPaperInfoPaperRectKey);
}

// A null ticket gives an empty dictionary. willChangePageToPaperMapping takes an empty dictionary
// to mean that the sheet follows the suggestion.
QVariantMap dictOf(JWTicketRef ticket)
{
    QVariantMap dict;
    if (ticket)
        JWTicketCreateDict(ticket, &dict);
    return dict;
}

// Copies a replacement keyword into the caller's buffer. A keyword that does not fit is not cut
// (that could name another paper): the buffer stays empty and the answer is false.
bool copyReplacement(const char *keyword, char *buffer, uint64_t size)
{
    // A caller without a buffer does not want the name, so this counts as success and not as a
    // name that failed to fit.
    if (!buffer)
        return true;
    const size_t length = qstrlen(keyword);
    // The terminating zero needs room too: with a 512-byte buffer a 511-character keyword fits and
    // a 512-character one is refused.
    if (length + 1 > size) {
        if (size)
            buffer[0] = '\0';
        return false;
    }
    memcpy(buffer, keyword, length + 1);
    return true;
}

} // namespace

bool JW_PPDWrapper::willChangePaper(const QVariantMap &paperInfo, const std::shared_ptr<HXPrintInfo> &printInfo)
{
    return willChangeTargetSuggestedPaper(paperInfo, printInfo);
}

// True means the change may go ahead. Missing objects and failing paper calls also answer true, so
// a refusal can come only from the mapping check at the end.
bool JW_PPDWrapper::willChangeTargetSuggestedPaper(const QVariantMap &paperInfo, const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // The last argument false asks for a comparison by content: a dictionary equal to the stored
    // document paper changes nothing and is approved at once.
    if (!printInfo || isStoredDocumentPaper(printInfo, paperInfo, false))
        return true;
    if (!m_jwPrinter)
        return true;
    JWRef<JWOpaqueTicket> suggested;
    bool isSubstitute = false;
    if (RXBCreateSuggestedPaper(m_jwPrinter, paperInfo, suggested.outPtr(), &isSubstitute) != kJWNoErr || !suggested)
        return true;
    // This updates the print info's own page format for the printer, so it takes effect even when
    // the mapping check below then refuses the sheet.
    if (JWPageFormatComputeAdjustedRectsWithPrinter(printInfo->JWPageFormat(), m_jwPrinter) != kJWNoErr)
        return true;
    // While the destination sheet follows the printer's suggestion, the new suggestion must be
    // able to become the destination sheet.
    if (m_usingSuggestedPaper)
        return willChangePageToPaperMapping(false, dictOf(suggested.get()), true, true, true, printInfo);
    return true;
}

// The two unnamed flags have no effect here. With checkConstraints false the sheet is marked
// without asking the user, which willChangeOption relies on after it has shown its own alert.
// Without a print info there is nothing to record, and the change is approved.
bool JW_PPDWrapper::willChangePageToPaperMapping(bool scaleToFit, const QVariantMap &paperInfo, bool, bool,
                                                 bool checkConstraints, const std::shared_ptr<HXPrintInfo> &printInfo)
{
    if (!printInfo)
        return true;
    // Two print infos are in play: the settings written below belong to the one passed in, while
    // the suggestion flag and the destination paper object go to the wrapper's own, which may be
    // gone.
    const auto ownInfo = this->printInfo();
    JWPrintSettings settings = printInfo->JWPrintSettings();
    auto setOwnUsingSuggested = [&](bool using_) {
        if (ownInfo)
            ownInfo->setUsingSuggestedPaper(using_);
    };

    // Step 1: the document's own paper needs no matching.
    if (!m_jwPrinter || isStoredDocumentPaper(printInfo, paperInfo, true)) {
        // The document's own paper counts as following the suggestion. No media name is matched or
        // marked on this path; only the mapping type is written, 2 when pages are scaled to the
        // sheet and 1 when not.
        setOwnUsingSuggested(true);
        JWPrintSettingsSetValue(settings, kJWPageToPaperMappingTypeKey, int32_t(scaleToFit ? 2 : 1), false);
        return true;
    }

    QByteArray mediaName;
    // Stays empty unless the user accepts another paper in step 3. From step 5 on, a filled ticket
    // takes the place of paperInfo.
    JWRef<JWOpaqueTicket> replacement;
    if (!m_ppd) {
        // A queue without a PPD (a raw queue) has no media names to match and no constraints:
        // the sheet is taken as it is, as option changes are there, under the paper's own name.
        mediaName = textItem(paperInfo, kJWPaperInfoPPDPaperNameKey).toUtf8();
    } else {
        // Step 2.
        char nameBuffer[512] = {};
        bool found = false, turned = false;
        const JWStatus status = getMatchedMediaNameFromPrinter(m_jwPrinter, paperInfo, m_ppd, nameBuffer,
                                                               sizeof nameBuffer, &found, &turned, nullptr);
        // A match that only works with the sheet turned is refused like no match at all, and so is
        // an empty name. Nothing has been written yet, so returning here leaves the earlier
        // destination in place.
        if (status != kJWNoErr || !found || turned || !nameBuffer[0]) {
            qCWarning(lcFendrelPPD, "%s: Couldn't get destination sheet name due to err =%d", HX_METHOD, int(status));
            return false;
        }
        mediaName = nameBuffer;
    }

    if (m_ppd && checkConstraints) {
        // Step 3.
        char replacementName[512] = {};
        // An empty replacementName after a true answer means the requested paper stands; a filled
        // one names the paper the user accepted instead.
        if (!validatePageSizeOrPageRegionConficts(mediaName.constData(), paperInfo, replacementName,
                                                  sizeof replacementName, printInfo))
            return false;
        if (replacementName[0]
            && JWCreatePaperInfoTicketFromPPDPaperName(m_ppd, QString::fromUtf8(replacementName), replacement.outPtr())
                   == kJWNoErr
            && replacement) {
            setOwnUsingSuggested(false);
            // The substitute is not the sheet the caller asked for, so the pages are scaled to it
            // whatever the caller passed.
            scaleToFit = true;
            mediaName = replacementName;
        } else {
            replacement.reset();
        }
    } else if (m_ppd) {
        // Step 4.
        const char *option = findMarkedChoice("InputSlot") ? "PageRegion" : "PageSize";
        // Both page keywords are cleared before one is marked, so that an earlier paper cannot
        // stay marked under the other keyword. PageRegion is used while a tray is marked, since in
        // a PPD PageSize may also select the tray.
        unmarkOption("PageSize");
        unmarkOption("PageRegion");
        jwMarkPPDption(option, mediaName.constData());
    }

    // Step 5: record the destination sheet.
    const QVariantMap destination = replacement ? dictOf(replacement.get()) : paperInfo;
    setDestinationPaper(destination);
    // Decided by the requested dictionary and not by the destination: an empty request means that
    // the sheet follows the printer's suggestion.
    const bool usingSuggested = paperInfo.isEmpty();
    setOwnUsingSuggested(usingSuggested);
    JWPrintSettingsSetValue(settings, kPaperInfoIsSuggestedKey, usingSuggested, false);
    JWRef<JWOpaqueTicket> destinationTicket;
    if (replacement)
        destinationTicket = replacement;
    else
        JWTicketCreateFromDict(paperInfo, kJWPaperInfoTicketType, destinationTicket.outPtr());
    // Stored at index 0, the place where createDestinationSheetTicket looks for the sheet.
    if (destinationTicket)
        JWTicketSetTicket(JWPrintSettingsGetTicket(settings), destinationTicket.get(), 0);
    if (const auto ascii = toAscii(QString::fromUtf8(mediaName)); ascii && !ascii->isEmpty()) {
        JWPrintSettingsSetValue(settings, kMediaNameKey, QString::fromLatin1(*ascii), false);
        // The change is announced as PageSize even when the PPD was marked through PageRegion, so
        // listeners have one keyword to watch for the paper.
        postOptionChanged(QStringLiteral("PageSize"), QString::fromLatin1(*ascii));
    } else if (!m_ppd) {
        // A name left from an earlier sheet would print on that sheet.
        JWPrintSettingsSetValue(settings, kMediaNameKey, QVariant(), false);
    }
    // Written last because step 3 may have switched scaleToFit on.
    JWPrintSettingsSetValue(settings, kJWPageToPaperMappingTypeKey, int32_t(scaleToFit ? 2 : 1), false);
    return true;
}

// The answer has three forms: true with an empty replacement accepts the paper, true with a name
// in replacement accepts that paper instead, and false refuses. The replacement buffer may be null
// when the caller does not want the name.
bool JW_PPDWrapper::validatePageSizeOrPageRegionConficts(const char *mediaName, const QVariantMap &paperInfo,
                                                         char *replacement, uint64_t replacementSize,
                                                         const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Cleared before anything else, because the early returns that approve the paper must not
    // leave an old name that the caller would take for a replacement.
    if (replacement && replacementSize)
        replacement[0] = '\0';
    // Step 1. The names are handed to libcups whole: cutting one to a PPD keyword's length could
    // turn it into another paper.
    const char *option = findMarkedChoice("InputSlot") ? "PageRegion" : "PageSize";
    const bool custom = startsWith(mediaName, "Custom");

    // Step 2.
    if (!m_jwPrinter || !mediaName || !toAscii(QString::fromUtf8(mediaName)))
        return true;

    // Step 3: the paper's name in the alerts.
    QString paperName;
    // A custom size has no choice text of its own to localize, so its name comes from the paper
    // dictionary: the display name, then the PPD name, then the raw media name.
    if (custom) {
        paperName = textItem(paperInfo, kJWPaperInfoDisplayNameKey);
        if (paperName.isNull())
            paperName = textItem(paperInfo, kJWPaperInfoPPDPaperNameKey);
        if (paperName.isNull())
            paperName = QString::fromLatin1(mediaName);
    } else {
        paperName = localizedPaperName(mediaName);
    }

    // Step 4.
    OptionList resolution;
    // The resolution lists the requested paper together with the options that must change with it.
    // A count of 1 is therefore the paper alone, and 2 is the paper and one other entry.
    bool resolved = m_ppd && conflictResolver().resolve(option, mediaName, &resolution.count, &resolution.options);
    bool outOfLimits = false;
    if (custom && resolved) {
        const JWRect r = paperRect(paperInfo);
        const double height = r.bottom - r.top, width = r.right - r.left;
        ppd_size_t min, max;
        // A custom size must also fit the printer's limits, with one point of tolerance for
        // rounding. With a maximum width of 612, a width of 613 passes because 613 - 1 is not
        // above 612, while 613.5 gives 612.5 and fails. When the PPD allows no custom sizes,
        // libcups returns 0 and the test is skipped.
        if (ppdPageSizeLimits(m_ppd, &min, &max)
            && (min.length > height + 1 || height - 1 > max.length || min.width > width + 1 || width - 1 > max.width)) {
            resolved = false;
            outOfLimits = true;
        }
    }

    // Step 5: nothing else has to change.
    if (resolved && resolution.count == 1) {
        // Marking the PPD is what counts here. markPrintSettings leaves page keywords alone, and
        // the caller records the sheet.
        jwMarkPPDption(option, mediaName);
        markPrintSettings(option, mediaName, printInfo);
        return true;
    }

    const QString paperOption = QString::fromLatin1(option);
    // A resolution that fails this test falls through to step 7, where another paper is offered
    // instead of option changes.
    if (resolved && isInstalledForOption(paperOption, QString::fromLatin1(mediaName))) {
        // Step 6: the paper can be had by changing other options.
        QString listText;
        QStringList other;
        for (int i = 0; i < resolution.count; ++i) {
            const cups_option_t &entry = resolution.options[i];
            // The page keywords are the request itself and not a side effect, so they are kept out
            // of the text shown to the user.
            if (equals(entry.name, "PageSize") || equals(entry.name, "PageRegion"))
                continue;
            QString optionText = QStringLiteral("unmarked"), currentText = QStringLiteral("unmarked");
            QString nextText = jwGetLocalizedString(QStringLiteral("the default setting"));
            if (ppd_option_t *o = findOption(entry.name)) {
                optionText = QString::fromUtf8(o->text);
                if (ppd_choice_t *marked = findMarkedChoice(entry.name))
                    currentText = QString::fromUtf8(marked->text);
                if (ppd_choice_t *next = findOptionChoice(o, entry.value))
                    nextText = QString::fromUtf8(next->text);
            }
            // Only the first side effect is kept apart, for the alert that names a single option;
            // the list text collects them all.
            if (other.isEmpty())
                other = {optionText, currentText, nextText};
            listText += fillTemplate(jwGetLocalizedString(QStringLiteral("%@ will be changed from %@ to %@\n")),
                                     {optionText, currentText, nextText});
        }
        // If the resolution holds nothing but page keywords, such as PageSize with PageRegion, no
        // texts were collected. The padding keeps other[0] to other[2] valid.
        while (other.size() < 3)
            other << QString();
        const bool accepted = resolution.count == 2
                                  ? displaySingleResolvablePaperConflictAlert(paperName, other[0], other[1], other[2])
                                  : displayMultipleResolvablePaperConflictAlert(paperName, listText);
        if (accepted) {
            // Nothing has been marked before this point, so declining leaves the PPD marks and the
            // settings as they were. Accepting applies every entry, the paper included.
            for (int i = 0; i < resolution.count; ++i) {
                const cups_option_t &entry = resolution.options[i];
                jwMarkPPDption(entry.name, entry.value);
                markPrintSettings(entry.name, entry.value, printInfo);
                // Changes are posted only for options the current printer lists as supported. The
                // paper is left out because willChangePageToPaperMapping announces it after
                // recording the sheet.
                if (!equals(entry.name, "PageSize") && !equals(entry.name, "PageRegion") && !equals(entry.name, option)
                    && currentPrinterHandlesKey(printInfo, QString::fromUtf8(entry.name)))
                    postOptionChanged(QString::fromUtf8(entry.name), QString::fromUtf8(entry.value));
            }
        }
        return accepted;
    }

    if (resolved) {
        // Step 7: the paper needs hardware the printer does not have; offer one it takes.
        ppd_option_t *o = findOption(option);
        if (!o || !findOptionChoice(o, mediaName) || !findOptionChoice(o, o->defchoice))
            return true;
        const char *choice = nullptr;
        // The PPD's default paper is preferred. If it is constrained too, the first unconstrained
        // choice in PPD order is taken.
        if (!isConstrainedForOption(paperOption, QString::fromUtf8(o->defchoice))) {
            choice = o->defchoice;
        } else {
            for (int i = 0; i < o->num_choices && !choice; ++i)
                if (!isConstrainedForOption(paperOption, QString::fromUtf8(o->choices[i].choice)))
                    choice = o->choices[i].choice;
        }
        if (!choice)
            return true;
        ppd_choice_t *c = findOptionChoice(o, choice);
        const QString requestedName = localizedPaperName(mediaName);
        const QString replacementName = localizedPaperName(choice);
        if (!c || !fromUtf8(c->text) || requestedName.isNull() || replacementName.isNull())
            return true;
        // Declining the offered paper refuses the whole change, before anything is marked.
        if (!displayUninstalledOptionAlert(QStringLiteral("Paper Size"), requestedName, replacementName))
            return false;
        // The replacement is what gets recorded, so it is what the PPD marks.
        jwMarkPPDption(option, choice);
        markPrintSettings(option, choice, printInfo);
        // A name too long for the caller's buffer turns the answer into a refusal, because the
        // caller could not learn which paper to record.
        return copyReplacement(choice, replacement, replacementSize);
    }

    // Step 8: libcups finds no way to this paper.
    if (outOfLimits && !hasInstallableConflict(option, mediaName)) {
        // For a size beyond the printer's limits with no installable option in conflict, no other
        // paper is offered; the user is only told.
        displayUnresolvablePaperConflictAlert(paperName);
        return false;
    }
    const char *choice = nullptr;
    ppd_option_t *o = findOption(option);
    // Tests a candidate against the choices marked now, without marking it. libcups allocates the
    // list of conflicts, so it is freed although only the count matters.
    auto conflictFree = [&](const char *candidate) {
        cups_option_t *conflicts = nullptr;
        const int n = cupsGetConflicts(m_ppd, option, candidate, &conflicts);
        freeOptions(n, conflicts);
        return n == 0;
    };
    if (o) {
        // A PPD can name a default that is not among its choices, so the default must be found in
        // the list before it is tried. The other choices follow in PPD order.
        if (o->defchoice[0] && findOptionChoice(o, o->defchoice) && conflictFree(o->defchoice))
            choice = o->defchoice;
        for (int i = 0; i < o->num_choices && !choice; ++i)
            if (conflictFree(o->choices[i].choice))
                choice = o->choices[i].choice;
    }
    const QString replacementName = choice ? localizedPaperName(choice) : QString();
    if (!choice || replacementName.isNull()) {
        displayUnresolvablePaperConflictAlert(paperName);
        return false;
    }
    // The option is certainly present here: a choice is only ever set when it was found, so
    // reading its text needs no further test.
    if (!displayUninstalledOptionAlert(QString::fromUtf8(o->text), paperName, replacementName))
        return false;
    // The replacement is what gets recorded, so it is what the PPD marks.
    jwMarkPPDption(option, choice);
    return copyReplacement(choice, replacement, replacementSize);
}
