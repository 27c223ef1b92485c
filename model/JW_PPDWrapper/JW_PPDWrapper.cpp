// The PPD wrapper's opening, queries and marking.
#include "JW_PPDWrapper.h"
#include "JW_PPDWrapper_p.h"
#include "JWPPDConflictResolver.h"

#include "platform/hx/HXDispatch.h"
#include "platform/hx/HXLog.h"
#include "platform/hx/HXNotificationCenter.h"
#include "printing/JWPreferences.h"
#include "printing/JWPrinter.h"

#include <QFile>
#include <QMutex>
#include <QStringDecoder>
#include <charconv>
#include <cups/cups.h>
#include <cups/ppd.h>

const QString kJWPrintNoChoiceChoice = QStringLiteral("JWPrintNoChoiceChoice");
// Posted by postOptionChanged with the print info as the sender; the option and the choice travel
// in the map under "optionKey" and "choiceKey".
const QString kPPDOptionKeyValueDidChangeNotification = QStringLiteral("PPDOptionKeyValueDidChangeNotification");

namespace jwppd {

// Answers nothing as soon as one UTF-16 unit lies above 0x7f, so the Latin-1 conversion below
// can't lose a character. Empty text gives an empty array, not nullopt.
std::optional<QByteArray> toAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    return text.toLatin1();
}

// Unpaired surrogates are refused up front: toUtf8 would quietly put a replacement character in
// their place, and the result would name another choice.
std::optional<QByteArray> toUtf8(const QString &text)
{
    if (!QStringView(text).isValidUtf16())
        return std::nullopt;
    return text.toUtf8();
}

std::optional<QString> fromUtf8(const char *text)
{
    if (!text)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoding runs as the QString is built, so hasError has an answer only after this line.
    QString s = decoder(QByteArrayView(text));
    if (decoder.hasError())
        return std::nullopt;
    return s;
}

// The lenient counterpart of fromUtf8: bad bytes become replacement characters instead of a
// refusal, and null gives a null string.
QString keyword(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace jwppd

using namespace jwppd;

// The wrapper keeps its own reference on the printer until the destructor gives it back.
// m_jwPrinter is set before updatePPFile runs, which asks it for the PPD.
JW_PPDWrapper::JW_PPDWrapper(const std::shared_ptr<HXPrinterWrapper> &printer, JWPrinter jwPrinter,
                             const std::shared_ptr<HXPrintInfo> &printInfo)
    : m_printer(printer), m_printInfo(printInfo), m_jwPrinter(jwPrinter)
{
    JWRetain(m_jwPrinter);
    updatePPFile();
}

JW_PPDWrapper::~JW_PPDWrapper()
{
    JWRelease(m_jwPrinter);
}

// Without a PPD from the printer it returns before changing anything, so the handle, resolver and
// encoding stay as they were. Otherwise m_ppd is set first, since setPPDEncoding reads it.
void JW_PPDWrapper::updatePPFile()
{
    ppd_file_t *ppd = m_jwPrinter ? JWPrinterGetPPD(m_jwPrinter) : nullptr;
    if (!ppd) {
        qCWarning(lcFendrelPPD, "%s: ppdFile is NULL", HX_METHOD);
        return;
    }
    m_ppd = ppd;
    // The old resolver is tied to the earlier PPD, which it needs for as long as it lives, so it
    // can't serve the new handle.
    m_resolver.reset(); // built again for this PPD on first use
    setPPDEncoding();
    createPPDConstraintsDict();
}

// Mac Roman stands whenever the PPD names no encoding or one not matched here; the names are
// compared whole, and UTF-8 is accepted in both spellings.
void JW_PPDWrapper::setPPDEncoding()
{
    m_encoding = kJWTextEncodingMacRoman;
    const char *name = m_ppd ? m_ppd->lang_encoding : nullptr;
    if (!name)
        return;
    if (equals(name, "ISOLatin1"))
        m_encoding = kJWTextEncodingISOLatin1;
    else if (equals(name, "WindowsANSI"))
        m_encoding = kJWTextEncodingWindowsCP1252;
    else if (equals(name, "JIS83-RKSJ"))
        m_encoding = kJWTextEncodingShiftJIS;
    else if (equals(name, "UTF-8") || equals(name, "UTF8"))
        m_encoding = kJWTextEncodingUTF8;
}

// ---- queries ----------------------------------------------------------------------------------

ppd_option_t *JW_PPDWrapper::findOption(const char *option) const
{
    return (m_ppd && option) ? ppdFindOption(m_ppd, option) : nullptr;
}

ppd_choice_t *JW_PPDWrapper::findOptionChoice(ppd_option_t *option, const char *choice) const
{
    return (option && choice) ? ppdFindChoice(option, choice) : nullptr;
}

ppd_attr_t *JW_PPDWrapper::findAttr(const char *name) const
{
    return (m_ppd && name) ? ppdFindAttr(m_ppd, name, nullptr) : nullptr;
}

// Goes on from where the last findAttr or findNextAttr stopped, as libcups keeps that position
// inside the PPD. Call findAttr with the same name first, and look up no other attribute in
// between.
ppd_attr_t *JW_PPDWrapper::findNextAttr(const char *name) const
{
    return (m_ppd && name) ? ppdFindNextAttr(m_ppd, name, nullptr) : nullptr;
}

ppd_choice_t *JW_PPDWrapper::findMarkedChoice(const char *option) const
{
    return (m_ppd && option) ? ppdFindMarkedChoice(m_ppd, option) : nullptr;
}

ppd_coption_t *JW_PPDWrapper::findCustomOption(const char *option) const
{
    return (m_ppd && option) ? ppdFindCustomOption(m_ppd, option) : nullptr;
}

ppd_choice_t *JW_PPDWrapper::findOptionChoice(const char *option, const char *choice) const
{
    return findOptionChoice(findOption(option), choice);
}

// Each entry is a pair: the choice keyword first, then its display text. The order is the PPD's
// own, and a null option gives an empty list.
QList<QStringList> JW_PPDWrapper::choicesForOption(ppd_option_t *option) const
{
    QList<QStringList> pairs;
    if (!option)
        return pairs;
    pairs.reserve(option->num_choices);
    for (int i = 0; i < option->num_choices; ++i) {
        const ppd_choice_t &c = option->choices[i];
        pairs.append(QStringList{QString::fromLatin1(c.choice), QString::fromUtf8(c.text)});
    }
    return pairs;
}

bool JW_PPDWrapper::isPageOption(const char *option)
{
    return equals(option, "PageSize") || equals(option, "PageRegion") || equals(option, "CustomPageSize");
}

// The position in the list below, or -1 for an option that isn't there: "Duplex" gives 2.
// "ManualFeed" shares 4 with "InputSlot", as both decide where the paper comes from.
int32_t JW_PPDWrapper::getIndexOfSetting(const QString &option)
{
    static const QStringList settings{QStringLiteral("General"), QStringLiteral("Collate"),
                                      QStringLiteral("Duplex"), QStringLiteral("TraySwitch"),
                                      QStringLiteral("InputSlot"), QStringLiteral("PageSize"),
                                      QStringLiteral("PageRegion")};
    if (option == QLatin1String("ManualFeed"))
        return 4;
    return int32_t(settings.indexOf(option));
}

// The shortest decimal text that reads back as the same 32-bit float, in the C locale.
QString jwppd::floatText(float value)
{
    char buf[64];
    // With no format given, to_chars picks the shorter of fixed and scientific notation, so 0.1f
    // gives "0.1" but 100000 gives "1e+05". The buffer has room for any float, and no terminator
    // is written, hence the explicit length.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

QString jwppd::customParamText(ppd_cparam_t *param, bool metric)
{
    switch (param->type) {
    case PPD_CUSTOM_CURVE:
    case PPD_CUSTOM_INVCURVE:
    case PPD_CUSTOM_REAL:
        return floatText(param->current.custom_real);
    case PPD_CUSTOM_INT:
        return QString::number(param->current.custom_int);
    case PPD_CUSTOM_POINTS:
        // Points become centimetres (72 / 2.54 = 28.346457 to the cm) or inches (72 to the inch):
        // 144 points read "2" in inches and about 5.08 in centimetres.
        return floatText(float(param->current.custom_points / (metric ? 28.346457 : 72.0)));
    case PPD_CUSTOM_PASSCODE:
    case PPD_CUSTOM_PASSWORD:
        return param->current.custom_password ? QString::fromUtf8(param->current.custom_password) : QStringLiteral("");
    case PPD_CUSTOM_STRING:
        return param->current.custom_string ? QString::fromUtf8(param->current.custom_string) : QStringLiteral("Custom");
    case PPD_CUSTOM_UNKNOWN:
        qCDebug(lcFendrelPPD, "%s: unknown custom param type: %s", "JW_PPDWrapper::getCustomParam", param->text);
        return QStringLiteral("Custom");
    }
    return QStringLiteral("Custom");
}

// The value written for a setting rather than for display: points stay points whatever the user's
// units, and text is quoted. Numbers fall through to customParamText, where the metric flag
// affects points alone, so false does no harm.
QString jwppd::customParamSetting(ppd_cparam_t *param)
{
    switch (param->type) {
    case PPD_CUSTOM_POINTS:
        return floatText(param->current.custom_points); // points need no unit
    case PPD_CUSTOM_PASSCODE:
    case PPD_CUSTOM_PASSWORD:
    case PPD_CUSTOM_STRING: {
        const char *v = param->type == PPD_CUSTOM_STRING ? param->current.custom_string : param->current.custom_password;
        QString text = QString::fromUtf8(v ? v : "");
        // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
        // added for the quotes would be doubled too. The text a"b\c comes out as "a\"b\\c".
        text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return u'"' + text + u'"';
    }
    default:
        return customParamText(param, false);
    }
}

// Only the option's first custom parameter is read. An option without custom parameters gives
// "Custom", the keyword of the custom choice itself.
QString JW_PPDWrapper::getCustomParam(const char *option) const
{
    ppd_coption_t *coption = findCustomOption(option);
    ppd_cparam_t *param = coption ? ppdFirstCustomParam(coption) : nullptr;
    if (!param)
        return QStringLiteral("Custom");
    return customParamText(param, RXBIsMetric());
}

// Answers true unless a conflict with the installable options is actually found: text that can't
// be converted, or a missing PPD, counts as installed.
bool JW_PPDWrapper::isInstalledForOption(const QString &option, const QString &choice) const
{
    const auto o = toAscii(option);
    const auto c = toUtf8(choice);
    if (!o || !c)
        return true;
    return !hasInstallableConflict(o->constData(), c->constData());
}

bool JW_PPDWrapper::hasInstallableConflict(const char *option, const char *choice) const
{
    return m_ppd && option && choice && ppdInstallableConflict(m_ppd, option, choice) != 0;
}

// ---- marking ----------------------------------------------------------------------------------

int32_t JW_PPDWrapper::markOption(const char *option, const char *choice)
{
    if (!m_ppd || !option || !choice)
        return 0;
    return ppdMarkOption(m_ppd, option, choice);
}

void JW_PPDWrapper::markOptionIgnoreConflicts(const char *option, const char *choice)
{
    // libcups counts every conflict of the PPD after each mark (a pass over all constraints),
    // which a mark that ignores them does not need. An ordinary one-choice option is marked
    // here the way libcups marks it (a tray unmarks manual feed, manual feed "True" unmarks the
    // tray); options with other side effects in libcups (paper, custom values, several choices)
    // go through libcups itself.
    ppd_option_t *o = findOption(option);
    ppd_choice_t *c = findOptionChoice(o, choice);
    // Testing o and c first guarantees that option and choice are not null for the comparisons
    // after them. These ignore case because ppdFindOption does too. "Custom.200x300" and a "{...}"
    // parameter list must be parsed by libcups, so they aren't plain.
    const bool plain = o && c && o->ui != PPD_UI_PICKMANY && !startsWith(option, "AP_")
                       && qstricmp(option, "PageSize") && qstricmp(option, "PageRegion")
                       && qstrnicmp(choice, "Custom", 6) && choice[0] != '{';
    if (!plain) {
        markOption(option, choice);
        return;
    }
    // A one-choice option may have only one marked choice, so the old one goes before the new one
    // is added. Marking InputSlot=Tray2 over Tray1 removes Tray1, then any ManualFeed mark, then
    // adds Tray2; ManualFeed=False leaves the tray alone.
    unmarkOption(o->keyword);
    if (!qstricmp(option, "InputSlot"))
        unmarkOption("ManualFeed");
    else if (!qstricmp(option, "ManualFeed") && !qstricmp(c->choice, "True"))
        unmarkOption("InputSlot");
    // A mark lives in two places, the choice's flag and the PPD's marked array, and libcups reads
    // both. Change them together, as unmarkOption and restoreMarkedChoices do.
    c->marked = 1;
    cupsArrayAdd(m_ppd->marked, c);
}

void JW_PPDWrapper::jwMarkPPDption(const char *option, const char *choice)
{
    if (!option)
        return;
    // Collation is the panel's own setting: the PPD's choice would only add constraints.
    if (startsWith(option, "Collate")) {
        unmarkOption(option);
        return;
    }
    // The first-page tray is marked as the ordinary InputSlot, so it replaces whatever tray was
    // marked before.
    if (equals(option, "ZL_FIRSTPAGE_InputSlot")) {
        markOptionIgnoreConflicts("InputSlot", choice);
        return;
    }
    markOptionIgnoreConflicts(option, choice);
}

void JW_PPDWrapper::unmarkOption(const char *option)
{
    ppd_choice_t *marked = findMarkedChoice(option);
    if (!marked)
        return;
    // A marked choice can only have come from a loaded PPD, so m_ppd needs no check of its own
    // here.
    marked->marked = 0;
    cupsArrayRemove(m_ppd->marked, marked);
}

// A snapshot to hand to restoreMarkedChoices later. The pointers belong to the PPD, so the list is
// good only as long as the same PPD stays loaded.
QList<ppd_choice_t *> JW_PPDWrapper::markedChoices() const
{
    QList<ppd_choice_t *> choices;
    if (!m_ppd)
        return choices;
    for (auto *c = static_cast<ppd_choice_t *>(cupsArrayFirst(m_ppd->marked)); c;
         c = static_cast<ppd_choice_t *>(cupsArrayNext(m_ppd->marked)))
        choices << c;
    return choices;
}

// Puts a snapshot back exactly: no conflicts are counted and no option unmarks another, as would
// happen by marking the choices one at a time.
void JW_PPDWrapper::restoreMarkedChoices(const QList<ppd_choice_t *> &choices)
{
    if (!m_ppd)
        return;
    // Walks a copy, because removing entries from the array while stepping through it with
    // cupsArrayNext would upset its current position.
    for (ppd_choice_t *c : markedChoices()) {
        c->marked = 0;
        cupsArrayRemove(m_ppd->marked, c);
    }
    for (ppd_choice_t *c : choices) {
        c->marked = 1;
        cupsArrayAdd(m_ppd->marked, c);
    }
}

// Marks the default of each option, then descends into the subgroups. A later option can undo an
// earlier mark, as a tray does with manual feed.
void JW_PPDWrapper::markGroup(ppd_group_t *group)
{
    if (!group)
        return;
    for (int i = 0; i < group->num_options; ++i)
        markOptionIgnoreConflicts(group->options[i].keyword, group->options[i].defchoice);
    for (int i = 0; i < group->num_subgroups; ++i)
        markGroup(&group->subgroups[i]);
}

void JW_PPDWrapper::unmarkGroup(ppd_group_t *group)
{
    if (!group)
        return;
    for (int i = 0; i < group->num_options; ++i)
        unmarkOption(group->options[i].keyword);
    for (int i = 0; i < group->num_subgroups; ++i)
        unmarkGroup(&group->subgroups[i]);
}

// Leaves the PPD describing the installed hardware alone, so that a following check meets
// conflicts with the hardware and not with the user's other settings.
void JW_PPDWrapper::markInstallableOptionDefaultsOnly()
{
    if (!m_ppd)
        return;
    for (int i = 0; i < m_ppd->num_groups; ++i) {
        ppd_group_t *group = &m_ppd->groups[i];
        if (equals(group->name, "InstallableOptions"))
            markGroup(group);
        else
            unmarkGroup(group);
    }
}

// With markChoice false this only asks whether the PPD has the choice. With true it also marks it,
// and the mark stays on success. Since markOption counts conflicts over the whole PPD, one between
// two other options refuses the choice as well.
bool JW_PPDWrapper::isOptionChoiceAvailable(const char *option, const char *choice, bool markChoice)
{
    ppd_option_t *o = findOption(option);
    if (!o || !findOptionChoice(o, choice))
        return false;
    if (!markChoice)
        return true;
    if (markOption(option, choice) == 0)
        return true;
    // The option is left with no choice marked; the one before it does not come back. A caller
    // that needs it takes markedChoices first.
    unmarkOption(option);
    return false;
}

bool JW_PPDWrapper::markPageSizeOrPageRegion(const char *mediaName, bool checkingPageSize)
{
    const char *option = checkingPageSize ? "PageSize" : "PageRegion";
    ppd_option_t *o = findOption(option);
    if (!o || !mediaName)
        return false;
    // A size such as "Custom.200x300" is never listed as a choice, so the lookup is skipped and
    // libcups parses the dimensions when marking.
    if (!startsWith(mediaName, "Custom.") && !findOptionChoice(o, mediaName))
        return false;
    if (markOption(option, mediaName) == 0)
        return true;
    unmarkOption(option);
    return false;
}

// Marks the option's default only when that needs no other option to change: a resolution of just
// Duplex=None is taken, one of Duplex=None with MediaType=Plain is refused and nothing is marked.
// foundChoice is cleared first, so it is null on every failure.
bool JW_PPDWrapper::findAndMarkPPDChoice(ppd_option_t *option, ppd_choice_t **foundChoice)
{
    if (foundChoice)
        *foundChoice = nullptr;
    if (!m_ppd || !option)
        return false;
    int count = 0;
    cups_option_t *resolved = nullptr;
    bool found = false;
    if (conflictResolver().resolve(option->keyword, option->defchoice, &count, &resolved) && count == 1
        && equals(resolved[0].name, option->keyword)) {
        if (ppd_choice_t *c = findOptionChoice(option, resolved[0].value)) {
            markOptionIgnoreConflicts(option->keyword, c->choice);
            if (foundChoice)
                *foundChoice = c;
            found = true;
        }
    }
    // The choice handed out belongs to the PPD, not to this list, so it outlives the freeing.
    // After a failed resolve the count is still 0 and the list null.
    freeOptions(count, resolved);
    return found;
}

#include <QRegularExpression>
#include <mutex>

// Fills "%@" (or, in translations, "%1$@") placeholders in order.
QString jwppd::fillTemplate(const QString &templ, const QStringList &args)
{
    // Group 1 holds the position in "%2$@" and is empty for a plain "%@".
    static const QRegularExpression placeholder(QStringLiteral("%(?:(\\d+)\\$)?@"));
    QString out;
    int next = 0;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(templ);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(templ).mid(last, m.capturedStart() - last);
        // Written positions count from 1 and don't advance next: "%2$@: %1$@" with Tray and A4
        // gives "A4: Tray". A position outside args leaves nothing in the output. Inserted text is
        // not scanned again, so an argument may itself contain "%@".
        const int index = m.captured(1).isEmpty() ? next++ : m.captured(1).toInt() - 1;
        if (index >= 0 && index < args.size())
            out += args.at(index);
        last = m.capturedEnd();
    }
    out += QStringView(templ).mid(last);
    return out;
}

// ---- background check -------------------------------------------------------------------------

static std::mutex s_modulesCheckMutex;
static JW_PPDWrapper::ModulesCheck s_modulesCheck;

// The check runs on a worker thread, which copies it under the same mutex; a run that has already
// made its copy keeps using the old one.
void JW_PPDWrapper::setModulesCheck(ModulesCheck check)
{
    QMutexLocker lock(&s_modulesCheckMutex);
    s_modulesCheck = std::move(check);
}

// Must be called on a wrapper owned by a shared_ptr, as shared_from_this requires. The block is
// called on the worker thread, not the caller's.
void JW_PPDWrapper::validatePPD(std::function<void(std::shared_ptr<HXPrinterWrapper>, QVariant)> block)
{
    // libcups' PPD structure is not thread-safe and this thread keeps marking ours: the worker
    // reads a handle of its own, opened from the same file.
    const QString path = m_ppd ? JWPrinterGetPPDPath(m_jwPrinter) : QString();
    auto self = shared_from_this();
    hxDispatchGlobal([self, path, block = std::move(block)]() mutable {
        // Null when there is no path or the file can't be opened, and the check is called all the
        // same, so it must accept a null PPD.
        ppd_file_t *own = path.isEmpty() ? nullptr : ppdOpenFile(QFile::encodeName(path).constData());
        ModulesCheck check;
        {
            QMutexLocker lock(&s_modulesCheckMutex);
            // Copied so that the check runs with the mutex released: a slow check doesn't hold up
            // setModulesCheck, and a check that calls it doesn't deadlock.
            check = s_modulesCheck;
        }
        const QVariant modules = check ? check(own) : QVariant(QVariantList());
        if (own)
            ppdClose(own);
        if (block)
            block(self->printer(), modules);
        // The wrapper belongs to the main thread: let it end there.
        hxDispatchMain([self = std::move(self)]() {});
    });
}

void JW_PPDWrapper::postOptionChanged(const QString &option, const QString &choice) const
{
    // Held in a local so that the raw pointer given as the sender stays valid while the
    // notification is posted.
    const auto info = printInfo();
    HXNotificationCenter::defaultCenter().postNotification(
        kPPDOptionKeyValueDidChangeNotification, info.get(),
        QVariantMap{{QStringLiteral("optionKey"), option}, {QStringLiteral("choiceKey"), choice}});
}
