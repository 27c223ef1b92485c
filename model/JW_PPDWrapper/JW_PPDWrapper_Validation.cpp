// Whether one PPD option may take a new choice: the constraint table resolves the conflicts (as
// libcups would), the user is asked when other options must change, and an accepted resolution
// is marked and written.
#include "JW_PPDWrapper.h"
#include "JW_PPDWrapper_p.h"
#include "JWPPDConflictResolver.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "printing/JWPaper.h"
#include "printing/JWPrintSettings.h"
#include "printing/JWPrinterPapers.h"

#include <cups/cups.h>
#include <cups/ppd.h>

using namespace jwppd;

namespace {

// The name of the destination sheet as willChangePageToPaperMapping stored it; both definitions of
// this literal must stay equal.
const QString kMediaNameKey = QStringLiteral("com.zelto.print.PageToPaperMappingMediaName");


// The texts of one line of the list of side effects.
struct LineTexts {
    // These defaults are what the user reads when the PPD has no matching option, marked choice or
    // next choice.
    QString option = QStringLiteral("unmarked");
    QString current = QStringLiteral("unmarked");
    QString next = QStringLiteral("unresolved");
    bool readable = true;
};

// A PPD text; marks the line unreadable when it is not UTF-8.
QString pdText(const char *text, LineTexts &line)
{
    // An empty text is a valid result, so only a failed conversion clears the flag. The caller
    // then gives up the whole list.
    const auto t = fromUtf8(text);
    if (!t) {
        line.readable = false;
        return {};
    }
    return *t;
}

// Whether the paper lies outside the custom-size limits by more than a point.
bool outsideLimits(const ppd_size_t &min, const ppd_size_t &max, double width, double length)
{
    // The point of tolerance absorbs rounding: with a minimum width of 200, a width of 199 passes
    // because 200 is not above 200, while 198.5 gives 199.5 and lies outside.
    return min.length > length + 1 || length - 1 > max.length || min.width > width + 1 || width - 1 > max.width;
}

QVariantMap ticketDict(JWTicketRef ticket)
{
    // The ticket is not tested here, so callers must do it first; both uses in willChangeOption
    // check that the paper was created.
    QVariantMap dict;
    JWTicketCreateDict(ticket, &dict);
    return dict;
}

} // namespace

QString JW_PPDWrapper::localizedPaperName(const char *pageSize) const
{
    // A null string means that no name can be had. Callers test for it to fall back to the PPD's
    // text or to another alert.
    if (!m_jwPrinter || !pageSize)
        return {};
    return RXBCreateLocalizedNameFromPPDChoiceName(m_jwPrinter, QString::fromUtf8(pageSize));
}

ppd_choice_t *JW_PPDWrapper::markedPaperChoice() const
{
    // The paper may be marked under PageRegion instead of PageSize while a tray is marked, so the
    // keywords are tried in turn and the first marked one wins.
    for (const char *option : {"PageSize", "PageRegion", "CustomPageSize"})
        if (ppd_choice_t *c = findMarkedChoice(option))
            return c;
    return nullptr;
}

// True lets the change proceed, which includes cases with nothing to check, such as a missing
// printer or an option the PPD does not know. False comes only after the user declined or was told
// that the conflict cannot be solved.
bool JW_PPDWrapper::willChangeOption(const QString &option, const QString &value,
                                     const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Step 1: custom options are resolved as their "True" choice; the custom page size is
    // PageSize's "Custom" choice.
    QString keyword = option;
    QString choice = value;
    QString baseKeyword, customChoice;
    // An option CustomFoo with the value 12 is split into the base keyword Foo and the choice
    // Custom.12, while the resolver is asked about CustomFoo=True. The constraint table is checked
    // with the second form, and the PPD is marked with the first.
    const bool isCustomOption = keyword.startsWith(QLatin1String("Custom")) && keyword != QLatin1String("CustomPageSize");
    if (isCustomOption) {
        baseKeyword = keyword.mid(6);
        customChoice = QStringLiteral("Custom.") + value;
        choice = QStringLiteral("True");
    }
    // CustomPageSize with "True" becomes PageSize with "Custom", so the steps below treat it as a
    // paper choice.
    if (keyword == QLatin1String("CustomPageSize") && choice == QLatin1String("True")) {
        keyword = QStringLiteral("PageSize");
        choice = QStringLiteral("Custom");
    }
    const auto k = toAscii(keyword);
    const auto v = toUtf8(choice);
    if (!k || !v || !m_jwPrinter)
        return true;

    // Step 2.
    OptionList resolution;
    bool resolved = m_ppd && conflictResolver().resolve(k->constData(), v->constData(), &resolution.count,
                                                        &resolution.options);
    // Only selects the alert in step 8, which then names the custom paper as the obstacle.
    bool customPaperConflict = false;

    // Step 3: a custom destination sheet must stay within the limits the new choice allows.
    if (resolved && printInfo && printInfo->JWPrintSettings()) {
        QVariant media;
        std::optional<QByteArray> mediaName;
        // A name that is missing, over 256 characters or not ASCII leaves mediaName empty.
        // ppdPageSize then gets null and returns the size marked in the PPD.
        if (JWPrintSettingsGetValue(printInfo->JWPrintSettings(), kMediaNameKey, &media) == kJWNoErr
            && media.typeId() == QMetaType::QString && media.toString().size() <= 256)
            mediaName = toAscii(media.toString());
        ppd_size_t *paper = ppdPageSize(m_ppd, mediaName ? mediaName->constData() : nullptr);
        if (paper && startsWith(paper->name, "Custom")) {
            // The size record belongs to the PPD and marking can alter it, so its measures are
            // copied before the trial below.
            const double width = paper->width, length = paper->length;
            // libcups works out the custom size limits from the marked choices, so the new choice
            // is marked on trial, the limits are read, and the earlier marks are put back. Any
            // return added between these steps would have to restore them too.
            const QList<ppd_choice_t *> before = markedChoices();
            markOptionIgnoreConflicts(k->constData(), v->constData());
            ppd_size_t min, max;
            if (ppdPageSizeLimits(m_ppd, &min, &max) && outsideLimits(min, max, width, length)) {
                resolved = false;
                customPaperConflict = true;
            }
            restoreMarkedChoices(before);
        }
    }

    // Step 4: nothing else has to change.
    if (resolved && resolution.count == 1) {
        // Marking CustomFoo=True would lose the value, so the base option is marked with the full
        // choice, for instance Foo with Custom.12.
        if (isCustomOption) {
            const auto base = toAscii(baseKeyword);
            const auto custom = toUtf8(customChoice);
            if (base && custom) {
                jwMarkPPDption(base->constData(), custom->constData());
                markPrintSettings(base->constData(), custom->constData(), printInfo);
            }
            return true;
        }
        jwMarkPPDption(k->constData(), v->constData());
        markPrintSettings(k->constData(), v->constData(), printInfo);
        return true;
    }

    // The option and choice texts of the alerts; a missing option or choice is approved.
    QByteArray alertKeyword = *k;
    // The prefix is 13 characters long, so ZL_FIRSTPAGE_InputSlot is looked up as InputSlot. This
    // serves only the alert texts; the resolution and the marking keep the full keyword.
    if (alertKeyword.startsWith("ZL_FIRSTPAGE_"))
        alertKeyword = alertKeyword.mid(13);
    ppd_option_t *alertOption = findOption(alertKeyword.constData());
    ppd_choice_t *alertChoice = findOptionChoice(alertOption, v->constData());
    if (!alertOption || !alertChoice)
        return true;
    const QString optionText = QString::fromUtf8(alertOption->text);
    const QString choiceText = QString::fromUtf8(alertChoice->text);

    // Step 5: one line per other option that must change.
    QString listText;
    std::optional<LineTexts> otherLine;
    // Points into the resolution's own array, so it is valid only as long as that list lives.
    const cups_option_t *otherEntry = nullptr;
    // A resolution may hold both PageSize and PageRegion for one change of paper; the flag keeps
    // the user from reading it twice.
    bool pageLineWritten = false;
    bool unreadable = false;
    if (resolved) {
        for (int i = 0; i < resolution.count; ++i) {
            const cups_option_t &entry = resolution.options[i];
            // The requested option heads the alert itself, so it is not listed among its own side
            // effects.
            if (equals(entry.name, k->constData()))
                continue;
            LineTexts line;
            ppd_option_t *lookup = nullptr;
            if (ppd_option_t *o = findOption(entry.name)) {
                if (ppd_choice_t *marked = findMarkedChoice(entry.name)) {
                    line.option = pdText(o->text, line);
                    QString paper;
                    // A paper's localized name is preferred to the PPD's text. When there is none,
                    // the null string sends the next line back to the text of the marked choice.
                    if (startsWith(entry.name, "PageSize") || startsWith(entry.name, "PageRegion"))
                        paper = localizedPaperName(marked->choice);
                    line.current = paper.isNull() ? pdText(marked->text, line) : paper;
                    lookup = o;
                } else if (equals(entry.name, "InputSlot") || equals(entry.name, "ManualFeed")
                           || equals(entry.name, "ZL_D_InputSlot")) {
                    // A paper source without a marked choice is described through InputSlot: by
                    // the marked tray, else by the manual feed option if that is marked, else as
                    // automatic selection.
                    if (ppd_option_t *slot = findOption("InputSlot")) {
                        line.option = pdText(slot->text, line);
                        ppd_choice_t *feed = findMarkedChoice("ManualFeed");
                        ppd_option_t *manual = findOption("ManualFeed");
                        if (ppd_choice_t *markedSlot = findMarkedChoice("InputSlot"))
                            line.current = pdText(markedSlot->text, line);
                        else if (feed && manual)
                            line.current = pdText(manual->text, line);
                        else
                            line.current = QStringLiteral("Auto Select");
                        lookup = slot;
                    }
                } else if (isPageOption(entry.name)) {
                    // The paper may be marked under another page keyword than the one in the
                    // resolution, so the line is built from PageSize and whichever paper choice is
                    // marked.
                    if (ppd_option_t *pageSize = findOption("PageSize")) {
                        line.option = pdText(pageSize->text, line);
                        if (ppd_choice_t *paper = markedPaperChoice())
                            line.current = pdText(paper->text, line);
                        lookup = pageSize;
                    }
                } else {
                    lookup = o;
                }
            }
            // The new choice is looked up in the option that describes the line, which may differ
            // from the entry's own: a ManualFeed entry is sought among the InputSlot choices and
            // stays "unresolved" if it is not there.
            if (ppd_choice_t *next = findOptionChoice(lookup, entry.value))
                line.next = pdText(next->text, line);
            // One unreadable text drops the whole resolution: the user cannot be asked about a
            // change that cannot be shown, so control goes on to step 8.
            if (!line.readable) {
                unreadable = true;
                break;
            }
            if (!otherEntry) {
                otherEntry = &entry;
                otherLine = line;
            }
            if (isPageOption(entry.name)) {
                if (!pageLineWritten)
                    listText += fillTemplate(jwGetLocalizedString(QStringLiteral("%@ %@ will be scaled to %@\n")),
                                             {line.option, line.current, line.next});
                pageLineWritten = true;
            } else {
                listText += fillTemplate(jwGetLocalizedString(QStringLiteral("%@ will be changed from %@ to %@\n")),
                                         {line.option, line.current, line.next});
            }
        }
    }

    if (resolved && !unreadable) {
        // Step 6: ask.
        bool accepted = false;
        // A count of 2 is the requested option and one other, which gets an alert of its own
        // instead of a list.
        if (resolution.count == 2 && otherEntry) {
            JWRef<JWOpaqueTicket> newPaper;
            QString markedName, newName;
            bool pageScale = false;
            if (isPageOption(otherEntry->name)) {
                ppd_choice_t *paper = markedPaperChoice();
                markedName = paper ? localizedPaperName(paper->choice) : QString();
                if (JWCreatePaperInfoTicketFromPPDPaperName(m_ppd, QString::fromUtf8(otherEntry->value), newPaper.outPtr())
                        == kJWNoErr
                    && newPaper)
                    newName = localizedPaperName(otherEntry->value);
                // Without a name for the present paper the scaling alert would have nothing to
                // compare, so the ordinary single conflict alert is shown.
                pageScale = !markedName.isNull();
            }
            if (pageScale) {
                accepted = displayPageScaleAlert(optionText, choiceText, markedName, newName);
                // Scaling is on and constraint checking is off: the resolver has settled the
                // conflicts and the user has agreed, so a second check could only ask again.
                if (accepted && newPaper)
                    willChangePageToPaperMapping(true, ticketDict(newPaper.get()), false, false, false, printInfo);
            } else {
                accepted = displaySingleResolvableConflictAlert(optionText, choiceText, otherLine->option,
                                                                otherLine->current, otherLine->next);
            }
        } else {
            accepted = displayMultipleResolvableConflictAlert(optionText, choiceText, listText);
        }
        // Nothing is marked or written before the user accepts, so declining leaves the earlier
        // choices in force.
        if (!accepted)
            return false;

        // Step 7: apply the whole resolution.
        for (int i = 0; i < resolution.count; ++i) {
            const cups_option_t &entry = resolution.options[i];
            // Page entries go through the mapping because markPrintSettings skips them; it marks
            // the PPD, records the sheet and sets the scaling. An entry whose paper ticket cannot
            // be made is passed over.
            if (isPageOption(entry.name)) {
                JWRef<JWOpaqueTicket> paper;
                if (JWCreatePaperInfoTicketFromPPDPaperName(m_ppd, QString::fromUtf8(entry.value), paper.outPtr()) == kJWNoErr
                    && paper)
                    willChangePageToPaperMapping(true, ticketDict(paper.get()), false, false, false, printInfo);
                continue;
            }
            jwMarkPPDption(entry.name, entry.value);
            markPrintSettings(entry.name, entry.value, printInfo);
            // Only the side effects are posted from here. The requested option is marked and
            // written like the rest but not announced.
            if (!equals(entry.name, k->constData()))
                postOptionChanged(QString::fromUtf8(entry.name), QString::fromUtf8(entry.value));
        }
        return true;
    }

    // Step 8: no way out.
    if (customPaperConflict)
        displayUnresolvableConflictWithCustomPaperAlert(optionText, choiceText);
    else
        displayUnresolvableConflictAlert(optionText, choiceText);
    return false;
}
