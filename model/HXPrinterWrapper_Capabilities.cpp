// What the option panes offer for this printer: two-sided printing, booklets, colour, finishing
// options and templates, media types, feeds, qualities, job account ID and PIN, the default
// two-sided mode, and the approval of option and paper changes.
//
// The capabilities read the printer's open PPD (the one the PPD engine works on) directly with
// libcups; approvals and marking go to the PPD engine.
#include "HXPrinterWrapper.h"

#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWPrintingLog.h"

#include <cups/ppd.h>
#include <algorithm>

namespace {

// The order here is the order of the records finishingOptions returns. A keyword the PPD does not
// carry produces no record, so the list can be shorter than this table.
const char *const kFinishingOptionNames[] = {"StapleLocation", "PunchMedia", "OutputBin", "Coat",
                                             "Laminate",       "Bale",       "FoldType",  "CutMedia"};

// [keyword, text] per choice of the option, in PPD order.
QList<QStringList> choicePairs(ppd_option_t *option)
{
    QList<QStringList> pairs;
    if (!option)
        return pairs;
    for (int i = 0; i < option->num_choices; ++i) {
        const ppd_choice_t &c = option->choices[i];
        // Keywords are decoded as Latin-1 and texts as UTF-8. hasColorModelOption turns a keyword
        // back with toLatin1, so the two conversions must stay a matching pair for the lookup in
        // the PPD to find it again.
        pairs.append({QString::fromLatin1(c.choice), QString::fromUtf8(c.text)});
    }
    return pairs;
}

bool equalsIgnoringCase(const char *text, const char *keyword)
{
    // A null text compares as different, so an attribute without a value can be passed in
    // unchecked.
    return text && qstricmp(text, keyword) == 0;
}

// The attribute's value as UTF-8 text; a null string when there is none or it is empty.
QString attrText(ppd_file_t *ppd, const char *name)
{
    // With no specifier given, the first attribute of that name is returned; further ones with the
    // same name are not read here.
    ppd_attr_t *attr = ppd ? ppdFindAttr(ppd, name, nullptr) : nullptr;
    if (!attr || !attr->value || !*attr->value)
        return QString();
    return QString::fromUtf8(attr->value);
}

bool isAutoOrAny(const QStringList &pair)
{
    // value(0) gives an empty string for an empty pair, where an index would be out of range.
    const QString keyword = pair.value(0);
    return keyword.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0 ||
           keyword.compare(QLatin1String("any"), Qt::CaseInsensitive) == 0;
}

// The level of a job-security option: required when "cupsMandatory" names the attribute,
// optional when the PPD carries the option's attribute.
int64_t securityLevel(ppd_file_t *ppd, const char *mandatoryName, const char *attribute)
{
    if (!ppd)
        return kJWJobSecurityNotOffered;
    // Checked before the option's own attribute, so a mandatory name wins even when that attribute
    // is absent. The names are looked for inside the value's text: "job-account-id,job-password"
    // makes both options required.
    if (attrText(ppd, "cupsMandatory").contains(QLatin1String(mandatoryName)))
        return kJWJobSecurityRequired;
    // Presence alone counts here: an attribute with an empty value still makes the option
    // optional, although attrText would report it as null.
    return ppdFindAttr(ppd, attribute, nullptr) ? kJWJobSecurityOptional : kJWJobSecurityNotOffered;
}

} // namespace

static ppd_file_t *printerPPD(JWPrinter printer)
{
    // Without a queue there is no PPD, so the callers handle a discovered printer just like a
    // queue whose PPD is unavailable.
    return printer ? JWPrinterGetPPD(printer) : nullptr;
}

bool HXPrinterWrapper::canDuplex() const
{
    // Starts as NO because the call's status is not looked at: without a queue, or when the call
    // writes nothing, this value is the answer.
    bool can = false;
    if (m_jwPrinter)
        JWPrinterCanDuplex(m_jwPrinter, &can);
    return can;
}

bool HXPrinterWrapper::supportsBooklet()
{
    ppd_file_t *ppd = printerPPD(m_jwPrinter);
    if (!isWiskel() || !ppd)
        return false;
    // The attribute can occur several times. ppdFindNextAttr continues from the position libcups
    // keeps inside the PPD, so another attribute lookup on the same PPD within this loop would
    // disturb the walk.
    for (ppd_attr_t *a = ppdFindAttr(ppd, "cupsIPPFinishings", nullptr); a;
         a = ppdFindNextAttr(ppd, "cupsIPPFinishings", nullptr)) {
        if (equalsIgnoringCase(a->value, "*Booklet True"))
            return true;
    }
    return false;
}

bool HXPrinterWrapper::canPrintColor()
{
    ppd_file_t *ppd = printerPPD(m_jwPrinter);
    if (isWiskel()) {
        ppd_option_t *option = ppd ? ppdFindOption(ppd, "ColorModel") : nullptr;
        // A single colour model leaves nothing to choose, so the printer counts as not printing
        // colour. This return comes before the default is stored, so m_defaultColorOption keeps
        // its former value.
        if (!option || option->num_choices < 2)
            return false;
        // A side effect that defaultColorOption relies on: the PPD's default choice is remembered
        // while answering the colour question.
        m_defaultColorOption = QString::fromLatin1(option->defchoice);
        return ppdFindChoice(option, "RGB") || ppdFindChoice(option, "AdobeRGB");
    }
    // Answered by model name alone, before the PPD's ColorDevice attribute is consulted.
    if (makeModel() == QLatin1String("Generic PostScript Printer"))
        return true;
    return attrText(ppd, "ColorDevice").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString HXPrinterWrapper::defaultColorOption()
{
    // Does not read the PPD. The value is the one last stored by canPrintColor, for a driverless
    // queue with at least two colour models, or by the setter; until then it is a null string.
    return m_defaultColorOption;
}

bool HXPrinterWrapper::hasColorModelOption(const QString &choice)
{
    ppd_file_t *ppd = printerPPD(m_jwPrinter);
    ppd_option_t *option = ppd ? ppdFindOption(ppd, "ColorModel") : nullptr;
    return option && ppdFindChoice(option, choice.toLatin1().constData());
}

QVariantList HXPrinterWrapper::finishingOptions()
{
    // An empty list means "not read yet". A printer without finishing options is therefore looked
    // up again on each call, and setting an empty list makes the next call rebuild from the PPD.
    if (!m_finishingOptions.isEmpty())
        return m_finishingOptions;
    ppd_file_t *ppd = printerPPD(m_jwPrinter);
    if (!ppd)
        return {};
    QVariantList records;
    for (const char *name : kFinishingOptionNames) {
        ppd_option_t *option = ppdFindOption(ppd, name);
        if (!option)
            continue;
        QVariantList choices;
        for (const QStringList &pair : choicePairs(option))
            choices.append(pair);
        const QString keyword = QString::fromLatin1(name);
        // The title is the bare PPD keyword, not the option's text from the PPD. A missing default
        // choice becomes an empty but non-null string.
        records.append(QVariantMap{
            {JWFinishingOptionTypeKey, keyword},
            {JWFinishingOptionTitleKey, keyword},
            {JWFinishingOptionDefaultChoiceKey, *option->defchoice ? QString::fromUtf8(option->defchoice) : QString(QLatin1String(""))},
            {JWFinishingOptionChoicesKey, choices},
        });
    }
    m_finishingOptions = records;
    return records;
}

QVariantList HXPrinterWrapper::finishingTemplates()
{
    // Here an empty list is a valid cached answer, because the optional itself tells whether
    // anything was stored.
    if (m_finishingTemplates)
        return *m_finishingTemplates;
    ppd_file_t *ppd = printerPPD(m_jwPrinter);
    ppd_option_t *option = ppd ? ppdFindOption(ppd, "cupsFinishingTemplate") : nullptr;
    // Nothing is cached on this path, so a later call looks in the PPD again.
    if (!option)
        return {};
    QVariantList records;
    for (const QStringList &pair : choicePairs(option)) {
        QString text = pair.value(1);
        // A text equal to its keyword carries no wording of its own, so the printer's localized
        // strings are tried. With keyword and text both "fold-half" and a string "Half Fold" under
        // that key, the record shows "Half Fold"; without such a string the keyword stays.
        if (text == pair.value(0) && m_localizableStringsDict.contains(pair.value(0)))
            text = m_localizableStringsDict.value(pair.value(0)).toString();
        records.append(QVariantMap{{kJWFinishingTemplateChoiceKey, pair.value(0)},
                                   {kJWFinishingTemplateTextKey, text}});
    }
    // The texts are fixed as of now. Localized strings that arrive afterwards show up only once
    // the cache is emptied with std::nullopt.
    m_finishingTemplates = records;
    return records;
}

void HXPrinterWrapper::sortChoicePairs(QList<QStringList> &pairs)
{
    std::stable_sort(pairs.begin(), pairs.end(), [](const QStringList &a, const QStringList &b) {
        // Comparing the group before the text keeps the ordering consistent, as std::stable_sort
        // requires. Texts "Plain", "Automatic" (auto), "Bond", "Any" (any) come out as "Any",
        // "Automatic", "Bond", "Plain".
        const bool aFirst = isAutoOrAny(a), bFirst = isAutoOrAny(b);
        if (aFirst != bFirst)
            return aFirst;
        return a.value(1).compare(b.value(1), Qt::CaseInsensitive) < 0;
    });
}

QList<QStringList> HXPrinterWrapper::mediaTypeChoices()
{
    if (m_mediaTypeChoices.isEmpty()) {
        ppd_file_t *ppd = printerPPD(m_jwPrinter);
        if (ppd_option_t *option = ppd ? ppdFindOption(ppd, "MediaType") : nullptr) {
            m_mediaTypeChoices = choicePairs(option);
            sortChoicePairs(m_mediaTypeChoices);
        }
    }
    return m_mediaTypeChoices;
}

QList<QStringList> HXPrinterWrapper::feedFromChoices()
{
    if (m_feedFromChoices.isEmpty()) {
        ppd_file_t *ppd = printerPPD(m_jwPrinter);
        if (ppd_option_t *option = ppd ? ppdFindOption(ppd, "InputSlot") : nullptr) {
            m_feedFromChoices = choicePairs(option);
            sortChoicePairs(m_feedFromChoices);
        }
    }
    return m_feedFromChoices;
}

QList<QStringList> HXPrinterWrapper::qualityChoices()
{
    if (m_qualityChoices.isEmpty()) {
        ppd_file_t *ppd = printerPPD(m_jwPrinter);
        // Kept in PPD order, unlike media types and feeds: sorting by text would put "Best" before
        // "Draft" and "Draft" before "Normal", losing the order of the levels.
        if (ppd_option_t *option = ppd ? ppdFindOption(ppd, "cupsPrintQuality") : nullptr)
            m_qualityChoices = choicePairs(option);
    }
    return m_qualityChoices;
}

int64_t HXPrinterWrapper::jobAccountIDOptions()
{
    return securityLevel(printerPPD(m_jwPrinter), "job-account-id", "cupsJobAccountId");
}

int64_t HXPrinterWrapper::jobPINOptions()
{
    return securityLevel(printerPPD(m_jwPrinter), "job-password", "cupsJobPassword");
}

uint64_t HXPrinterWrapper::jobPINLength()
{
    const QString value = attrText(printerPPD(m_jwPrinter), "cupsJobPassword");
    // The length of the attribute's value is the PIN length: "111111" gives 6. A missing or empty
    // value gives 4, so this number does not show that a PIN is offered; jobPINOptions does.
    return value.isEmpty() ? 4 : uint64_t(value.toUtf8().size());
}

uint32_t HXPrinterWrapper::defaultDuplexMode()
{
    ppd_file_t *ppd = printerPPD(m_jwPrinter);
    if (!ppd || !ppdFindOption(ppd, "Duplex"))
        return kJWDuplexNone;
    if (ppdInstallableConflict(ppd, "Duplex", "DuplexNoTumble") &&
        !ppdInstallableConflict(ppd, "Duplex", "DuplexTumble"))
        return kJWDuplexNone;
    uint32_t mode = kJWDuplexNone;
    // Reads the choice currently marked in the PPD, not its default, so the answer follows earlier
    // marking. Nothing marked, or a choice other than these two, leaves the mode at none.
    if (ppd_choice_t *marked = ppdFindMarkedChoice(ppd, "Duplex")) {
        if (equalsIgnoringCase(marked->choice, "DuplexTumble"))
            mode = kJWDuplexTumble;
        else if (equalsIgnoringCase(marked->choice, "DuplexNoTumble"))
            mode = kJWDuplexNoTumble;
    }
    // The print info is held weakly; when it is gone, the mode is still returned but nothing is
    // written. The early returns above also leave the settings as they were.
    if (const auto info = m_printInfo.lock()) {
        JWPrintSettings settings = info->JWPrintSettings();
        JWPrintSettingsSetValue(settings, kJWPrintSettingsDuplexKey, qulonglong(mode), false);
        // The binding edge takes the same value as the mode. For one-sided printing it is not
        // written, so an edge stored earlier remains in the settings.
        if (mode == kJWDuplexNoTumble || mode == kJWDuplexTumble)
            JWPrintSettingsSetValue(settings, QStringLiteral("DuplexBindingEdge"), qulonglong(mode), false);
    }
    return mode;
}

// ---- Approvals ---------------------------------------------------------------------------------

bool HXPrinterWrapper::willChangeOption(const QString &option, const QString &choice,
                                        const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Also covers a printer without a queue, since isWiskel answers YES for it. The PPD engine is
    // not created on this path.
    if (isWiskel())
        return true;
    // Keep the engine alive through a conflict alert's nested event loop.
    const std::shared_ptr<JW_PPDWrapper> ppd = ppdWrapper();
    // Without an engine nothing can object, so the change is approved.
    return !ppd || ppd->willChangeOption(option, choice, printInfo);
}

bool HXPrinterWrapper::willChangePaper(const QVariantMap &paperInfo, const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Tested first so that an empty paper does not cause the engine to be made. Unlike
    // willChangeOption, driverless printers are not exempt here.
    if (paperInfo.isEmpty())
        return true;
    const std::shared_ptr<JW_PPDWrapper> ppd = ppdWrapper();
    return !ppd || ppd->willChangePaper(paperInfo, printInfo);
}

bool HXPrinterWrapper::willChangePageToPaperMapping(bool mapping, const QVariantMap &paperInfo,
                                                    bool isSuggestedPaper, bool isNewSuggestedPaper,
                                                    bool checkConstraints,
                                                    const std::shared_ptr<HXPrintInfo> &printInfo)
{
    // Without a paper there is nothing to check, so the change is approved whatever the mapping
    // and flags say.
    if (paperInfo.isEmpty())
        return true;
    const std::shared_ptr<JW_PPDWrapper> ppd = ppdWrapper();
    return !ppd || ppd->willChangePageToPaperMapping(mapping, paperInfo, isSuggestedPaper, isNewSuggestedPaper,
                                                     checkConstraints, printInfo);
}

void HXPrinterWrapper::printPageFormatAsDict(JWPageFormat format)
{
    // Leaves before the ticket is copied into a dictionary, so the work is done only when debug
    // logging is on.
    if (!JWLog().isDebugEnabled())
        return;
    QVariantMap dict;
    JWTicketCreateDict(JWPageFormatGetTicket(format), &dict);
    qCDebug(JWLog, "pageFormat:%s", qPrintable(JWCopyDescription(dict)));
}

void HXPrinterWrapper::printPrintSettingsAsDict(JWPrintSettings settings)
{
    if (!JWLog().isDebugEnabled())
        return;
    QVariantMap dict;
    JWTicketCreateDict(JWPrintSettingsGetTicket(settings), &dict);
    qCDebug(JWLog, "printSettings:%s", qPrintable(JWCopyDescription(dict)));
}
