/*
 * Turns a map of print-ticket settings into named job attributes, which toCupsOptions() then
 * converts to CUPS options. One Builder walks the ticket topic by topic and writes what it derives
 * into a JWJobAttributes, checking choices against the PPD when there is one. The steps share the
 * growing attribute list and the set of used keys, so their order matters. Those that derive
 * values from the ticket come first, the PPD keywords and literal IPP names only fill the gaps,
 * and the report of unused keys comes last. A job PIN that is wanted but cannot be sent fails the
 * whole conversion.
 */
#include "JWJobAttributes.h"
#include "hx/HXLog.h"
#include "JWPrintSettings.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/pwg.h>

namespace {

// Lower-cases the keyword and drops "-" and "_", so that two spellings can be compared as equal:
// "staple-top-left" and "StapleTopLeft" both become "stapletopleft". The result is for comparison
// and is not sent anywhere.
QByteArray foldedKeyword(const QByteArray &keyword)
{
    QByteArray out;
    for (const char c : keyword)
        if (c != '-' && c != '_')
            out.append(char(QChar::toLower(uint(uchar(c)))));
    return out;
}

} // namespace

// Declared here because finishingTemplateForPrinter() below needs it before its definition. It
// stands between two anonymous namespaces since the definition has external linkage; declared
// inside one, it would be a different function.
QByteArray JWOutputBinIPPKeyword(const QString &ppdKeyword);

namespace {

// The finishing template as the printer names it. The scheduler writes a driverless printer's
// templates into its PPD rewritten ("staple-top-left" as "StapleTopLeft") but hands the job's
// choice to the printer unchanged, so the printer must get its own keyword: either spelling of
// a template the PPD offers becomes the IPP one; empty for a template the PPD does not offer.
QByteArray finishingTemplateForPrinter(ppd_option_t *option, const QByteArray &value)
{
    if (!option || value.isEmpty())
        return {};
    const QByteArray wanted = foldedKeyword(value);
    // The PPD choice only proves that the template is on offer. What is returned is made from the
    // caller's value: "StapleTopLeft" becomes "staple-top-left", and a value already in that form
    // comes back unchanged.
    for (int i = 0; i < option->num_choices; ++i)
        if (foldedKeyword(option->choices[i].choice) == wanted)
            return JWOutputBinIPPKeyword(QString::fromLatin1(value));
    return {};
}

// Print-settings keys the job is made from.
const QString kCopiesKey = QStringLiteral("com.zelto.print.PrintSettings.JWCopies");
const QString kCollateKey = QStringLiteral("com.zelto.print.PrintSettings.JWCopyCollate");
const QString kDuplexingKey = QStringLiteral("com.zelto.print.PrintSettings.JWDuplexing");
const QString kFirstPageKey = QStringLiteral("com.zelto.print.PrintSettings.JWFirstPage");
const QString kLastPageKey = QStringLiteral("com.zelto.print.PrintSettings.JWLastPage");
const QString kPageRangeKey = QStringLiteral("com.zelto.print.PrintSettings.JWPageRange");
const QString kLayoutRowsKey = QStringLiteral("com.zelto.print.PrintSettings.JWLayoutRows");
const QString kLayoutColumnsKey = QStringLiteral("com.zelto.print.PrintSettings.JWLayoutColumns");
const QString kLayoutDirectionKey = QStringLiteral("com.zelto.print.PrintSettings.JWLayoutDirection");
const QString kBorderTypeKey = QStringLiteral("com.zelto.print.PrintSettings.JWBorderType");
const QString kBorderKey = QStringLiteral("com.zelto.print.PrintSettings.JWBorder");
const QString kLayoutNUpKey = QStringLiteral("com.zelto.print.PrintSettings.JWLayoutNUp");
const QString kOrientationKey = QStringLiteral("com.zelto.print.PageFormat.JWOrientation");
const QString kPresetOrientationKey = QStringLiteral("com.zelto.print.preset.Orientation");
const QString kMappingTypeKey = QStringLiteral("com.zelto.print.PageToPaperMappingType");
const QString kMappingMediaNameKey = QStringLiteral("com.zelto.print.PageToPaperMappingMediaName");
// The paper sub-ticket: under its dictionary key in a ticket's dictionary, or under its type.
const QString kPaperSubTicketKey = QStringLiteral("com.zelto.print.subTicket.paper_info_ticket");
const QString kPaperTicketKey = QStringLiteral("com.zelto.print.PaperInfoTicket");
const QString kPaperPPDNameKey = QStringLiteral("com.zelto.print.PaperInfo.ppd.JWPaperName");
const QString kPaperIDKey = QStringLiteral("com.zelto.print.PaperInfo.JWPaperName");
const QString kJobNameKey = QStringLiteral("com.zelto.print.JobInfo.JWJobName");
const QString kUseOptionalPINKey = QStringLiteral("com.zelto.print.PrintSettings.JWUseOptionalPIN");
const QString kUseOptionalAccountIDKey = QStringLiteral("com.zelto.print.PrintSettings.JWUseOptionalAccountID");
const QString kFinishingSelectionKey = QStringLiteral("JWFinishingOptionSelection");
const QString kBookletTypeKey = QStringLiteral("BookletType");

// The open end of a page range. "3-" is held as 3 to INT_MAX, and a range from 1 to INT_MAX means
// the whole document, for which pageRanges() writes no attribute.
constexpr int kAllPages = INT_MAX;

// Keys that hold secrets of their own (PDF passwords, credentials): never sent, never logged.
const QSet<QString> kSecretKeys = {
    QStringLiteral("PDF_AUX_DICTIONARY"), QStringLiteral("User Credential String"),
    QStringLiteral("cupsJobPassword"),
};

// PPD keywords passed on when the destination's PPD is not at hand.
const QSet<QString> kCommonPPDKeywords = {
    QStringLiteral("MediaType"), QStringLiteral("InputSlot"), QStringLiteral("ManualFeed"),
    QStringLiteral("OutputBin"), QStringLiteral("ColorModel"), QStringLiteral("cupsPrintQuality"),
    QStringLiteral("Resolution"), QStringLiteral("StapleLocation"), QStringLiteral("PunchMedia"),
    QStringLiteral("FoldType"), QStringLiteral("Laminate"), QStringLiteral("Coat"),
    QStringLiteral("CutMedia"), QStringLiteral("Bale"), QStringLiteral("cupsFinishingTemplate"),
    QStringLiteral("MirrorPrint"),
};

// PPD options this builder derives itself from the ticket's own keys.
const QSet<QString> kDerivedPPDKeywords = {
    QStringLiteral("PageSize"), QStringLiteral("PageRegion"), QStringLiteral("Duplex"),
    QStringLiteral("Collate"),
};

// These keywords act as a group: finishings() translates them to IPP numbers, and ppdKeywords()
// holds them back when the finishing selection is 0 or 1.
const QSet<QString> kFinishingKeywords = {
    QStringLiteral("StapleLocation"), QStringLiteral("PunchMedia"), QStringLiteral("FoldType"),
    QStringLiteral("Laminate"), QStringLiteral("Coat"), QStringLiteral("CutMedia"),
    QStringLiteral("Bale"),
};

// Writes *out only on success, so a caller can preset a default and ignore the result, as layout()
// does. A missing value fails, text must be a whole number once trimmed, and fractions are cut
// towards zero (2.9 gives 2).
bool toInt(const QVariant &v, qint64 *out)
{
    if (!v.isValid())
        return false;
    bool ok = false;
    qint64 n = 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        n = v.toBool() ? 1 : 0;
        ok = true;
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        ok = d >= double(LLONG_MIN) && d <= double(LLONG_MAX);
        n = qint64(d);
        break;
    }
    case QMetaType::QString:
        n = v.toString().trimmed().toLongLong(&ok);
        break;
    default:
        n = v.toLongLong(&ok);
    }
    if (ok)
        *out = n;
    return ok;
}

// Text counts only when it is one of the listed words; other text gives the fallback, so the text
// "2" yields the fallback while the number 2 yields true. A missing value gives the fallback too,
// which is how an absent key gets its default.
bool toBool(const QVariant &v, bool fallback)
{
    if (!v.isValid())
        return fallback;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == u"true" || s == u"yes" || s == u"on" || s == u"1")
            return true;
        if (s == u"false" || s == u"no" || s == u"off" || s == u"0")
            return false;
        return fallback;
    }
    qint64 n;
    return toInt(v, &n) ? n != 0 : fallback;
}

// Accepts text and UTF-8 bytes only. A number or a list gives an empty text, which the callers
// treat like an absent key.
QString toText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return {};
}

// A value that may travel in a job attribute: no control characters, not too long for IPP text.
bool isCleanValue(const QByteArray &value, int maxLength = 1023)
{
    // The limit counts bytes, not characters, and an empty value is refused as well, so callers
    // that accept "nothing given" must test for that first.
    if (value.isEmpty() || value.size() > maxLength)
        return false;
    // The cast to uchar matters where char is signed: without it the UTF-8 bytes from 0x80 up
    // would be negative, compare below 0x20 and be refused as control characters.
    return std::none_of(value.begin(), value.end(),
                        [](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7f; });
}

// PPD main keywords and choice keywords: printable ASCII letters, digits and "._-", as libcups
// keeps them (at most 40 bytes).
bool isPPDKeyword(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_.\\-]{0,39}$"));
    return re.match(s).hasMatch();
}

// Lower-case only, beginning with a letter or digit, at most 255 characters. An empty value does
// not match; literalIPP() relies on that to refuse values it could not turn into text.
bool isIPPKeyword(const QByteArray &s)
{
    static const QRegularExpression re(QStringLiteral("^[a-z0-9][a-z0-9_.\\-]{0,254}$"));
    return re.match(QString::fromLatin1(s)).hasMatch();
}

// Cuts a UTF-8 text to at most maxBytes without splitting a character.
QByteArray utf8Prefix(const QString &s, int maxBytes)
{
    QByteArray b = s.toUtf8();
    if (b.size() <= maxBytes)
        return b;
    // Reading b[n] is within bounds because the text is longer than maxBytes here. If the first
    // byte cut off is a continuation byte, the cut moves back to the start of its character: with
    // a limit of 255 and a two-byte character at offsets 254 and 255, n drops to 254 and the
    // character goes as a whole.
    int n = maxBytes;
    while (n > 0 && (uchar(b[n]) & 0xC0) == 0x80)
        --n;
    return b.left(n);
}

// Control characters turn into spaces before simplified() collapses runs of white space, so words
// parted by a line break stay apart: "Report", two line breaks and "2" give "Report 2". The
// 255-byte limit is applied last. A name of control characters alone ends up empty.
QString cleanJobName(const QString &name)
{
    QString s;
    s.reserve(name.size());
    for (QChar c : name)
        s.append(c.category() == QChar::Other_Control ? QChar(u' ') : c);
    return QString::fromUtf8(utf8Prefix(s.simplified(), 255));
}

// Compares addresses, not keywords, so the option must have been found in this same ppd.
// Installable options describe the hardware fitted to the printer rather than a choice for one
// job, which is why ppdKeywords() leaves them out. Options directly in the group and in its
// subgroups are searched.
bool ppdOptionIsInstallable(ppd_file_t *ppd, ppd_option_t *option)
{
    for (int g = 0; g < ppd->num_groups; ++g) {
        const ppd_group_t &group = ppd->groups[g];
        if (qstrcmp(group.name, "InstallableOptions") != 0 && qstrcmp(group.text, "InstallableOptions") != 0)
            continue;
        for (int o = 0; o < group.num_options; ++o)
            if (&group.options[o] == option)
                return true;
        for (int s = 0; s < group.num_subgroups; ++s)
            for (int o = 0; o < group.subgroups[s].num_options; ++o)
                if (&group.subgroups[s].options[o] == option)
                    return true;
    }
    return false;
}

// A custom option whose parameters include a password or passcode carries a secret.
bool ppdOptionTakesSecret(ppd_file_t *ppd, const char *keyword)
{
    ppd_coption_t *copt = ppdFindCustomOption(ppd, keyword);
    if (!copt)
        return false;
    for (ppd_cparam_t *p = ppdFirstCustomParam(copt); p; p = ppdNextCustomParam(copt))
        if (p->type == PPD_CUSTOM_PASSCODE || p->type == PPD_CUSTOM_PASSWORD)
            return true;
    return false;
}

// The attribute's value holds several names in one text, hence the search inside it instead of a
// comparison. A PPD without cupsMandatory names nothing.
bool ppdMandatoryNames(ppd_file_t *ppd, const char *attribute)
{
    ppd_attr_t *a = ppdFindAttr(ppd, "cupsMandatory", nullptr);
    return a && a->value && strstr(a->value, attribute);
}

// The media name the job prints on: the destination sheet's PPD name.
QString mediaNameFromSettings(const QVariantMap &settings)
{
    // The first source that gives a name wins: the destination sheet of the page mapping, then the
    // paper ticket under either of its two keys, then a plain "PageSize". Within a paper ticket
    // the PPD name goes before the paper's own name.
    QString name = toText(settings.value(kMappingMediaNameKey)).trimmed();
    for (const QString &key : {kPaperSubTicketKey, kPaperTicketKey}) {
        if (!name.isEmpty())
            break;
        QVariant paper = settings.value(key);
        // The paper ticket may come wrapped in a list, of which the first entry is used. Anything
        // that is not a map then gives empty names, and the search goes on.
        if (paper.typeId() == QMetaType::QVariantList && !paper.toList().isEmpty())
            paper = paper.toList().first();
        name = toText(paper.toMap().value(kPaperPPDNameKey)).trimmed();
        if (name.isEmpty())
            name = toText(paper.toMap().value(kPaperIDKey)).trimmed();
    }
    if (name.isEmpty())
        name = toText(settings.value(QStringLiteral("PageSize"))).trimmed();
    return name;
}

// Page ranges from several sources, sorted, merged and clipped to valid pages.
QList<JWJobPageRange> normalizedRanges(QList<JWJobPageRange> ranges)
{
    QList<JWJobPageRange> out;
    // Raising the start to 1 before the filter below lets it judge both cases: 0 to 4 becomes 1 to
    // 4 and stays, while -2 to 0 becomes 1 to 0 and is dropped.
    for (JWJobPageRange &r : ranges)
        r.first = std::max(r.first, 1);
    ranges.erase(std::remove_if(ranges.begin(), ranges.end(),
                                [](const JWJobPageRange &r) { return r.last < r.first; }),
                 ranges.end());
    std::sort(ranges.begin(), ranges.end(),
              [](const JWJobPageRange &a, const JWJobPageRange &b) { return a.first < b.first; });
    for (const JWJobPageRange &r : ranges) {
        // Neighbouring ranges merge as well as overlapping ones: 5-7, 1-3 and 4-4 are sorted and
        // become 1-7. The list must be sorted by first page for this. An open end is tested first
        // because adding 1 to INT_MAX would overflow.
        if (!out.isEmpty() && (out.last().last == kAllPages || r.first <= out.last().last + 1))
            out.last().last = std::max(out.last().last, r.last);
        else
            out.append(r);
    }
    return out;
}

// "com.zelto.print.PrintSettings.JWPageRange": a list of [first, last] pairs or a text "1-3,5".
QList<JWJobPageRange> rangesFromValue(const QVariant &v)
{
    // A malformed entry is skipped on its own and the others are kept. The text "1-3,5,8-" gives
    // 1-3, 5-5 and 8 to the end, whereas "-4" has no first page and is dropped. The result is
    // neither sorted nor merged; normalizedRanges() does that.
    QList<JWJobPageRange> ranges;
    if (v.typeId() == QMetaType::QVariantList) {
        for (const QVariant &e : v.toList()) {
            const QVariantList pair = e.toList();
            qint64 f, l;
            if (pair.size() == 2 && toInt(pair[0], &f) && toInt(pair[1], &l) && f >= 1 && l >= f)
                ranges.append({int(std::min<qint64>(f, kAllPages)), int(std::min<qint64>(l, kAllPages))});
        }
    } else if (v.typeId() == QMetaType::QString) {
        for (const QString &part : v.toString().split(u',', Qt::SkipEmptyParts)) {
            const QStringList ends = part.trimmed().split(u'-');
            bool okF = false, okL = true;
            const int f = ends.value(0).toInt(&okF);
            int l = f;
            if (ends.size() == 2)
                l = ends[1].trimmed().isEmpty() ? kAllPages : ends[1].toInt(&okL);
            if (okF && okL && ends.size() <= 2 && f >= 1 && l >= f)
                ranges.append({f, l});
        }
    }
    return ranges;
}

// The working state of one conversion. It holds references to the caller's settings, context and
// result, so it must not outlive them. The ppd may be null, in which case ppdOption(),
// ppdHasChoice() and ppdHasKeyword() find nothing, while destinationTakesFinishing() lets
// everything pass.
struct Builder {
    const QVariantMap &settings;
    ppd_file_t *ppd;
    const JWJobAttributeContext &ctx;
    JWJobAttributes &out;
    // Settings keys that a step has read or accounted for. Only reportUnused() looks at it, so it
    // decides what is logged and not what goes into the job.
    QSet<QString> used;

    // Reads a setting and marks it as used, even when it is absent. An absent key gives an invalid
    // QVariant, for which toInt() fails, toBool() gives its fallback and toText() gives an empty
    // text. Steps that read settings directly must mark the key themselves.
    QVariant take(const QString &key)
    {
        used.insert(key);
        return settings.value(key);
    }
    bool has(const QString &key) const { return settings.contains(key); }
    ppd_option_t *ppdOption(const char *keyword) const { return ppd ? ppdFindOption(ppd, keyword) : nullptr; }
    bool ppdHasChoice(const char *keyword, const char *choice) const
    {
        ppd_option_t *o = ppdOption(keyword);
        return o && ppdFindChoice(o, choice);
    }
    // Whether the PPD option has a choice that is the keyword in either spelling ("stacker-1",
    // "Stacker1").
    bool ppdHasKeyword(const char *keyword, const QByteArray &value) const
    {
        ppd_option_t *o = ppdOption(keyword);
        const QByteArray wanted = foldedKeyword(value);
        for (int i = 0; o && i < o->num_choices; ++i)
            if (foldedKeyword(o->choices[i].choice) == wanted)
                return true;
        return false;
    }
    // Whether the destination takes the finishing. A PPD that names IPP finishings lists all it
    // takes; one naming none takes a finishing only through its own option and choice, which
    // is what a printer that cannot finish lacks. Without a PPD there is nothing to check.
    bool destinationTakesFinishing(int value, const QString &key = {}, const QString &choice = {}) const
    {
        if (!ppd)
            return true;
        bool named = false;
        for (ppd_attr_t *a = ppdFindAttr(ppd, "cupsIPPFinishings", nullptr); a;
             a = ppdFindNextAttr(ppd, "cupsIPPFinishings", nullptr)) {
            named = true;
            // The number is the spec part of the PPD attribute. Once one finishing is named the
            // list is decisive: if a PPD names only 4, then 20 is refused even when StapleLocation
            // offers a matching choice.
            if (atoi(a->spec) == value)
                return true;
        }
        if (named)
            return false;
        // Callers that know only the IPP number, such as literalIPP(), pass no key and are
        // therefore refused when the PPD names no finishings.
        return !key.isEmpty() && ppdHasChoice(key.toLatin1().constData(), choice.toLatin1().constData());
    }

    void jobName()
    {
        QString name = ctx.jobName;
        // The context's name takes precedence. The key is read in either case, so that it is not
        // reported as unused when the context has already supplied a name.
        const QVariant fromSettings = take(kJobNameKey);
        if (name.isEmpty())
            name = toText(fromSettings);
        name = cleanJobName(name);
        if (!name.isEmpty())
            out.set("job-name", name.toUtf8());
    }

    // Returns at least 1, for collate() to use. A missing or malformed count, or one below 1,
    // writes no attribute and counts as one copy. The attribute is capped at INT_MAX.
    qint64 copies()
    {
        qint64 n = 1;
        if (toInt(take(kCopiesKey), &n) && n >= 1)
            out.set("copies", QByteArray::number(std::min<qint64>(n, INT_MAX)));
        else
            n = 1;
        return n;
    }

    void collate(qint64 copies)
    {
        // Copies are collated unless the ticket says otherwise. With a single copy there is
        // nothing to collate and neither attribute is written. The PPD's own Collate goes along
        // only if it offers the choice; ppdKeywords() skips that keyword, so this is its only
        // source.
        const bool collated = toBool(take(kCollateKey), true);
        if (copies > 1)
            out.set("multiple-document-handling", collated ? "separate-documents-collated-copies"
                                                           : "separate-documents-uncollated-copies");
        if (copies > 1 && ppdHasChoice("Collate", collated ? "True" : "False"))
            out.set("Collate", collated ? "True" : "False");
    }

    void pageRanges()
    {
        QList<JWJobPageRange> ranges = ctx.pageRanges;
        // All three settings are read before a source is chosen, so that the ones passed over
        // still count as used. The context's ranges come first, then the listed ranges, then the
        // first and last page.
        const QVariant listed = take(kPageRangeKey);
        qint64 first = 1, last = kAllPages;
        const bool hasFirst = toInt(take(kFirstPageKey), &first);
        const bool hasLast = toInt(take(kLastPageKey), &last);
        if (ranges.isEmpty())
            ranges = rangesFromValue(listed);
        if (ranges.isEmpty() && (hasFirst || hasLast)) {
            first = std::clamp<qint64>(first, 1, kAllPages);
            // A last page of 0 or less stands for the end of the document. First 0 and last 0 thus
            // become 1 to INT_MAX, the whole document, while first 9 and last 4 are contradictory
            // and the range is ignored.
            last = std::clamp<qint64>(last <= 0 ? kAllPages : last, 1, kAllPages);
            if (last < first) {
                qCDebug(lcFendrelPlatform, "%s: ignoring page range %lld-%lld", "JWJobAttributesFromSettings", first, last);
                return;
            }
            ranges.append({int(first), int(last)});
        }
        ranges = normalizedRanges(ranges);
        if (ranges.isEmpty() || (ranges.size() == 1 && ranges[0].first == 1 && ranges[0].last == kAllPages))
            return;
        QByteArrayList parts;
        for (const JWJobPageRange &r : ranges)
            parts.append(QByteArray::number(r.first) + '-' + QByteArray::number(r.last));
        // The third argument marks the value as a list, since several ranges are joined by commas,
        // as in "1-3,5-5".
        out.set("page-ranges", parts.join(','), true);
    }

    void sides()
    {
        qint64 mode = 0;
        const QVariant duplexing = take(kDuplexingKey);
        // Modes 1 to 4 index the two tables below, so the value must be in that range from here
        // on. When the ticket has no valid mode, the place of the PPD choice gives it:
        // "DuplexTumble" is at index 2, so the mode is 3 and sides becomes "two-sided-short-edge".
        if (!toInt(duplexing, &mode) || mode < 1 || mode > 4) {
            // Without the ticket's mode, the PPD choice stands for it.
            static const QStringList choices = {QStringLiteral("None"), QStringLiteral("DuplexNoTumble"),
                                                QStringLiteral("DuplexTumble"), QStringLiteral("SimplexTumble")};
            const int i = choices.indexOf(toText(settings.value(QStringLiteral("Duplex"))));
            if (i < 0)
                return;
            mode = i + 1;
        }
        // Marked only once a mode is known. An unknown Duplex text returns above without being
        // marked and so turns up in the report of unused keys.
        used.insert(QStringLiteral("Duplex"));
        used.insert(QStringLiteral("DuplexBindingEdge"));
        static const char *const ipp[] = {"one-sided", "two-sided-long-edge", "two-sided-short-edge", "one-sided"};
        static const char *const ppdChoice[] = {"None", "DuplexNoTumble", "DuplexTumble", "SimplexTumble"};
        out.set("sides", ipp[mode - 1]);
        // The IPP attribute and the PPD option are written together so that both say the same. A
        // PPD without "SimplexTumble" gets "None" for mode 4, which is one-sided too.
        if (ppdHasChoice("Duplex", ppdChoice[mode - 1]))
            out.set("Duplex", ppdChoice[mode - 1]);
        else if (mode == 4 && ppdHasChoice("Duplex", "None"))
            out.set("Duplex", "None");
    }

    // A size of the user's own wider than the printer's widest but within its range turned (a
    // 297 x 100 mm card) goes in as the printer feeds it, short edge first; the filters turn the
    // page onto it. As it stands the printer would refuse the job.
    QByteArray fedAsThePrinterTakesIt(const QByteArray &name) const
    {
        // Skips the seven characters of "Custom.", so the name must begin with them, and the ppd
        // must not be null; media() checks both. A size with a unit, such as "297x100mm", does not
        // parse as two numbers and is returned as it came.
        const QList<QByteArray> size = name.mid(7).split('x');
        bool wOk = false, hOk = false;
        const double w = size.value(0).toDouble(&wOk), h = size.value(1).toDouble(&hOk);
        if (size.size() != 2 || !wOk || !hOk || !ppd->variable_sizes || ppd->custom_max[0] <= 0)
            return name;
        auto fits = [this](double width, double height) {
            return width >= ppd->custom_min[0] && width <= ppd->custom_max[0] && height >= ppd->custom_min[1]
                   && height <= ppd->custom_max[1];
        };
        // Turned only if the size fails as given and fits when swapped. With a largest width of
        // 612 and a largest height of 1008, "Custom.842x283" is too wide, but 283 by 842 fits if
        // the minimums allow it, so it becomes "Custom.283x842". A size that fits neither way is
        // left alone.
        if (fits(w, h) || !fits(h, w))
            return name;
        return "Custom." + size[1] + 'x' + size[0];
    }

    void media()
    {
        const QString name = mediaNameFromSettings(settings);
        // Marked as used before any of the early returns below, so that a missing or malformed
        // media name does not make these keys appear as unknown.
        used.insert(kMappingMediaNameKey);
        used.insert(kPaperTicketKey);
        used.insert(kPaperSubTicketKey);
        used.insert(QStringLiteral("PageSize"));
        used.insert(QStringLiteral("PageRegion"));
        if (name.isEmpty())
            return;
        const QByteArray ppdName = name.toUtf8();
        // A comma is refused because CUPS reads the media option as a comma-separated list, and
        // one name would turn into several requests.
        if (!isCleanValue(ppdName, 255) || ppdName.contains(',')) {
            qCDebug(lcFendrelPlatform, "%s: ignoring a malformed media name", "JWJobAttributesFromSettings");
            return;
        }
        // The PPD's own name is what its filters match exactly; elsewhere the PWG name is understood.
        if (ppd && (ppdPageSize(ppd, ppdName.constData()) || ppdName.startsWith("Custom."))) {
            out.set("media", ppdName.startsWith("Custom.") ? fedAsThePrinterTakesIt(ppdName) : ppdName);
            return;
        }
        // Reached without a PPD, or with one that does not list the name. "A4" becomes
        // "iso_a4_210x297mm". If libcups knows no such size nothing is written here, which leaves
        // room for a literal "media" setting in literalIPP().
        const QByteArray pwg = JWMediaPWGName(name);
        if (!pwg.isEmpty())
            out.set("media", pwg);
        else
            qCDebug(lcFendrelPlatform, "%s: no PWG name for media %s", "JWJobAttributesFromSettings", ppdName.constData());
    }

    void orientation()
    {
        qint64 o = 0;
        // The preset's orientation is consulted only when the ticket's own is missing or
        // unreadable. If both fail, o stays 0 and nothing is written.
        if (!toInt(take(kOrientationKey), &o))
            toInt(settings.value(kPresetOrientationKey), &o);
        used.insert(kPresetOrientationKey);
        // The last two are not in numerical order because IPP counts reverse landscape as 5 and
        // reverse portrait as 6, while the ticket has them the other way round: ticket value 3
        // becomes "6".
        static const char *const ipp[] = {"3", "4", "6", "5"}; // portrait, landscape, reverse ones
        if (o >= 1 && o <= 4)
            out.set("orientation-requested", ipp[o - 1]);
    }

    void scaling()
    {
        qint64 type = 0;
        // Without a mapping type, or with one other than 1 or 2, nothing is written, so a literal
        // "print-scaling" setting can still take effect in literalIPP(). Scaling up counts as
        // allowed unless the ticket denies it.
        if (!toInt(take(kMappingTypeKey), &type))
            return;
        used.insert(QStringLiteral("com.zelto.print.PageToPaperMappingAllowScalingUp"));
        if (type == 2 && !toBool(settings.value(QStringLiteral("com.zelto.print.PageToPaperMappingAllowScalingUp")), true)) {
            // Scale down only: a page larger than the paper shrinks, a smaller one keeps its size.
            out.set("print-scaling", "auto-fit");
        } else if (type == 2) {
            out.set("print-scaling", "fit");
            out.set("fit-to-page", "true");
        } else if (type == 1) {
            out.set("print-scaling", "none");
        }
    }

    void layout()
    {
        // Booklet styles 1 and 2 take precedence over rows and columns, which are then read but
        // not applied. The page border further down is independent of both.
        qint64 booklet = 0;
        toInt(take(kBookletTypeKey), &booklet);
        used.insert(QStringLiteral("BookletBinding"));
        qint64 rows = 1, columns = 1, direction = 1, border = 0;
        toInt(take(kLayoutRowsKey), &rows);
        toInt(take(kLayoutColumnsKey), &columns);
        toInt(take(kLayoutDirectionKey), &direction);
        toInt(take(kBorderTypeKey), &border);
        used.insert(kBorderKey);
        used.insert(kLayoutNUpKey);
        if (booklet == 1 || booklet == 2) {
            // The filters lay the booklet out two-up themselves (style 2 adds the printer's
            // booklet maker among the finishings).
            out.set("booklet", "on");
        } else if (rows >= 1 && columns >= 1 && rows * columns > 1) {
            // Only the product of rows and columns counts: 2 by 3 and 3 by 2 both give 6. Five by
            // one gives 5, which is not in the list, so the job is printed with one page per
            // sheet.
            static const QList<qint64> supported = {2, 4, 6, 9, 16};
            const qint64 n = rows * columns;
            if (supported.contains(n)) {
                out.set("number-up", QByteArray::number(n));
                // The four letters give the filling order, for instance "rltb" for right to left,
                // then top to bottom. A direction without an entry here still prints several pages
                // per sheet but names no layout.
                static const QMap<qint64, QByteArray> layouts = {{1, "lrtb"}, {3, "rltb"}, {5, "tblr"}, {6, "tbrl"}};
                if (layouts.contains(direction))
                    out.set("number-up-layout", layouts.value(direction));
            } else {
                qCDebug(lcFendrelPlatform, "%s: %lld pages per sheet cannot be printed; printing one up", "JWJobAttributesFromSettings", n);
            }
        }
        static const char *const borders[] = {"single", "double", "single-thick", "double-thick"};
        if (border >= 1 && border <= 4)
            out.set("page-border", borders[border - 1]);
    }

    void pageSetAndOrder()
    {
        const QString set = toText(take(QStringLiteral("page-set"))).trimmed().toLower();
        if (set == u"odd" || set == u"even")
            out.set("page-set", set.toLatin1());
        // Read without marking it as used, because the PPD may have an OutputOrder option of its
        // own. If so, ppdKeywords() passes that on and marks the key; if not, the key is marked
        // here.
        const QString order = toText(settings.value(QStringLiteral("OutputOrder"))).trimmed();
        if (order == u"Normal" || order == u"Reverse") {
            out.set("outputorder", order.toLower().toLatin1());
            if (!ppdOption("OutputOrder"))
                used.insert(QStringLiteral("OutputOrder"));
        }
        if (toBool(take(QStringLiteral("mirror")), false))
            out.set("mirror", "true");
    }

    void colorAndQuality()
    {
        for (const char *k : {"ColorModel", "cupsPrintQuality", "OutputBin"})
            used.insert(QString::fromLatin1(k));
        // The model also travels as a PPD keyword through ppdKeywords(); this adds the IPP form.
        // Gray is asked of any printer, but colour is left out when the PPD says that the device
        // has none.
        const QString model = toText(settings.value(QStringLiteral("ColorModel")));
        if (model == u"Gray")
            out.set("print-color-mode", "monochrome");
        else if ((model == u"RGB" || model == u"AdobeRGB" || model == u"P3E") && (!ppd || ppd->color_device))
            out.set("print-color-mode", "color");
        const QString quality = toText(settings.value(QStringLiteral("cupsPrintQuality")));
        // A destination with qualities of its own takes only those.
        const bool qualityListed = !ppdOption("cupsPrintQuality") || ppdHasChoice("cupsPrintQuality", quality.toLatin1().constData());
        if (quality == u"Draft" && qualityListed)
            out.set("print-quality", "3");
        else if (quality == u"Normal" && qualityListed)
            out.set("print-quality", "4");
        else if ((quality == u"High" || quality == u"Best") && qualityListed)
            out.set("print-quality", "5");
        const QString bin = toText(settings.value(QStringLiteral("OutputBin"))).trimmed();
        // Converted first and then matched in either spelling: "Stacker1" becomes "stacker-1" and
        // is sent if the PPD offers "Stacker1" or "stacker-1".
        const QByteArray ippBin = JWOutputBinIPPKeyword(bin);
        if (!ippBin.isEmpty() && (!ppd || ppdHasKeyword("OutputBin", ippBin)))
            out.set("output-bin", ippBin);
    }

    // The finishing keywords of the settings as IPP "finishings" values.
    void finishings(qint64 selection)
    {
        for (const QString &k : kFinishingKeywords)
            used.insert(k);
        used.insert(QStringLiteral("cupsFinishingTemplate"));
        QList<int> values;
        qint64 booklet = 0;
        toInt(settings.value(kBookletTypeKey), &booklet);
        // Decided before the selection is looked at, so a style 2 booklet asks for the booklet
        // maker even when the ticket selects no other finishing.
        if (booklet == 2 && destinationTakesFinishing(13, QStringLiteral("Booklet"), QStringLiteral("True")))
            values.append(13); // booklet-maker
        // Only selection 2 (the finishing keywords) and -1 (no selection given) go on to the
        // keywords. The others write at most the booklet maker.
        if (selection != 2 && selection != -1) {
            if (!values.isEmpty())
                out.set("finishings", QByteArray::number(values.first()), true);
            return;
        }
        // Maps choices to IPP finishing numbers. The place in the range list is the number less
        // 20: "DualPortrait" is at index 8 and gives 28. An entry inserted in the middle would
        // shift all that follow it.
        static const QMap<QString, int> staple = [] {
            QMap<QString, int> m{{"SingleAuto", 4}, {"BindAuto", 7}, {"BindPortrait", 50}, {"BindLandscape", 51}};
            const char *range[] = {"SinglePortrait", "SingleRevLandscape", "SingleLandscape", "SingleRevPortrait",
                                   "EdgeStitchPortrait", "EdgeStitchLandscape", "EdgeStitchRevPortrait",
                                   "EdgeStitchRevLandscape", "DualPortrait", "DualLandscape", "DualRevPortrait",
                                   "DualRevLandscape", "TriplePortrait", "TripleLandscape", "TripleRevPortrait",
                                   "TripleRevLandscape"};
            for (int i = 0; i < 16; ++i)
                m.insert(QString::fromLatin1(range[i]), 20 + i);
            return m;
        }();
        // Built like the staple table, but from 70: "QuadPortrait" is at index 12 and gives 82.
        // The order of the list is again what assigns the numbers.
        static const QMap<QString, int> punch = [] {
            QMap<QString, int> m{{"SingleAuto", 5}};
            const char *range[] = {"SinglePortrait", "SingleRevLandscape", "SingleLandscape", "SingleRevPortrait",
                                   "DualPortrait", "DualLandscape", "DualRevPortrait", "DualRevLandscape",
                                   "TriplePortrait", "TripleLandscape", "TripleRevPortrait", "TripleRevLandscape",
                                   "QuadPortrait", "QuadLandscape", "QuadRevPortrait", "QuadRevLandscape",
                                   "MultiplePortrait", "MultipleLandscape", "MultipleRevPortrait",
                                   "MultipleRevLandscape"};
            for (int i = 0; i < 20; ++i)
                m.insert(QString::fromLatin1(range[i]), 70 + i);
            return m;
        }();
        // Counted from 90 in list order, so "Letter" at index 6 gives 96 and "EngineeringZ" at
        // index 11 gives 101.
        static const QMap<QString, int> fold = [] {
            QMap<QString, int> m{{"Auto", 10}};
            const char *range[] = {"Accordion", "DoubleGate", "Gate", "Half", "HalfZ", "LeftGate", "Letter",
                                   "Parallel", "XFold", "RightGate", "ZFold", "EngineeringZ"};
            for (int i = 0; i < 12; ++i)
                m.insert(QString::fromLatin1(range[i]), 90 + i);
            return m;
        }();
        // Adds a finishing only if its choice is in the table, its number is not there yet and the
        // destination takes it. A choice of "None" is in none of the tables and so adds nothing.
        auto add = [&](const QMap<QString, int> &table, const QString &key) {
            const QString v = toText(settings.value(key));
            if (table.contains(v) && !values.contains(table.value(v)) && destinationTakesFinishing(table.value(v), key, v))
                values.append(table.value(v));
        };
        add(staple, QStringLiteral("StapleLocation"));
        add(punch, QStringLiteral("PunchMedia"));
        add(fold, QStringLiteral("FoldType"));
        // Generic finishings for the processes that have no positions.
        const QList<QPair<QString, int>> generic = {{QStringLiteral("CutMedia"), 11}, {QStringLiteral("Bale"), 12},
                                                    {QStringLiteral("Coat"), 15}, {QStringLiteral("Laminate"), 16}};
        // Here any text other than None, False or Off counts as a wish for the process, since the
        // IPP number does not tell one kind of cut or coating from another.
        for (const auto &[key, value] : generic) {
            const QString v = toText(settings.value(key)).trimmed();
            if (!v.isEmpty() && v.compare(u"None", Qt::CaseInsensitive) != 0
                && v.compare(u"False", Qt::CaseInsensitive) != 0 && v.compare(u"Off", Qt::CaseInsensitive) != 0
                && destinationTakesFinishing(value, key, v))
                values.append(value);
        }
        if (values.isEmpty())
            return;
        // Sorting makes the value independent of the order in which the steps found the
        // finishings: 13 and 20 always give "13,20". When nothing was found, the return above
        // leaves "finishings" open for literalIPP().
        std::sort(values.begin(), values.end());
        QByteArrayList parts;
        for (int v : values)
            parts.append(QByteArray::number(v));
        out.set("finishings", parts.join(','), true);
    }

    void holdUntil()
    {
        const QByteArray hold = toText(take(QStringLiteral("job-hold-until"))).trimmed().toUtf8();
        static const QSet<QByteArray> named = {"no-hold", "indefinite", "day-time", "evening", "night",
                                               "second-shift", "third-shift", "weekend"};
        // Times need two-digit hours on the 24-hour clock, with optional seconds: "07:30" and
        // "23:59:59" pass, "7:30" and "24:00" do not. An absent setting is passed over without a
        // log entry.
        static const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?$"));
        if (named.contains(hold) || time.match(QString::fromLatin1(hold)).hasMatch())
            out.set("job-hold-until", hold);
        else if (!hold.isEmpty())
            qCDebug(lcFendrelPlatform, "%s: ignoring malformed job-hold-until", "JWJobAttributesFromSettings");
    }

    // The fax's recipients and cover page: only to a fax queue (its PPD says cupsFax), where the
    // fax filters read them; any other destination never sees the numbers.
    void fax()
    {
        static const char *const keys[] = {"phone", "faxPrefix", "faxTo", "faxSubject", "faxCoverSheet",
                                           "faxCoverSheetMessage"};
        ppd_attr_t *flag = ppd ? ppdFindAttr(ppd, "cupsFax", nullptr) : nullptr;
        const bool faxQueue = flag && flag->value && QByteArray(flag->value).compare("True", Qt::CaseInsensitive) == 0;
        for (const char *key : keys) {
            // Read before the queue is checked, so that the fax keys count as used on every
            // destination, though their values go out only to a fax queue.
            const QByteArray value = toText(take(QString::fromLatin1(key))).trimmed().toUtf8();
            if (!faxQueue || value.isEmpty())
                continue;
            if (isCleanValue(value, 1023))
                out.set(key, value);
            else
                qCDebug(lcFendrelPlatform, "%s: ignoring a malformed %s", "JWJobAttributesFromSettings", key);
        }
    }

    // Account ID and PIN: only to a destination that takes them, never into the log.
    JWStatus security()
    {
        // Either source is enough: the context may say that the destination takes a PIN or account
        // ID, or the PPD may announce it by its own attribute or by listing it as mandatory.
        const bool ppdPIN = ppd && (ppdFindAttr(ppd, "cupsJobPassword", nullptr) || ppdMandatoryNames(ppd, "job-password"));
        const bool ppdAccount = ppd && (ppdFindAttr(ppd, "cupsJobAccountId", nullptr) || ppdMandatoryNames(ppd, "job-account-id"));
        const bool acceptsPIN = ctx.destinationAcceptsPIN || ppdPIN;
        const bool acceptsAccount = ctx.destinationAcceptsAccountID || ppdAccount;

        const QByteArray account = toText(take(QStringLiteral("job-account-id"))).trimmed().toUtf8();
        const bool useAccount = toBool(take(kUseOptionalAccountIDKey), true);
        // A malformed or unwanted account ID is dropped and the job goes on without it. The PIN
        // below is treated more strictly.
        if (!account.isEmpty() && useAccount) {
            if (!isCleanValue(account, 255))
                qCDebug(lcFendrelPlatform, "%s: ignoring a malformed job account ID", "JWJobAttributesFromSettings");
            else if (acceptsAccount)
                out.set("job-account-id", account);
            else
                qCDebug(lcFendrelPlatform, "%s: job account ID withheld: the destination takes none", "JWJobAttributesFromSettings");
        }

        // Not trimmed, unlike the account ID, so a stray space is not silently removed: it makes
        // the PIN malformed below and stops the job.
        const QByteArray pin = toText(take(QStringLiteral("job-password"))).toUtf8();
        const QByteArray encryption = toText(take(QStringLiteral("job-password-encryption"))).trimmed().toUtf8();
        const bool usePIN = toBool(take(kUseOptionalPINKey), true);
        if (pin.isEmpty() || !usePIN)
            return kJWNoErr;
        // A destination that takes no PIN still gets the job, without the PIN. Once the
        // destination does take one, a PIN that cannot be sent stops the job instead of letting it
        // print unprotected.
        if (!acceptsPIN) {
            qCDebug(lcFendrelPlatform, "%s: job PIN withheld: the destination takes none", "JWJobAttributesFromSettings");
            return kJWNoErr;
        }
        if (!isCleanValue(pin, 255) || pin.contains(' ')) {
            qCWarning(lcFendrelPlatform, "%s: the job PIN is malformed; the job is not sent", "JWJobAttributesFromSettings");
            return kJWParamErr;
        }
        if (!ctx.secretsAllowed) {
            qCWarning(lcFendrelPlatform, "%s: the job PIN cannot be sent safely to this scheduler; the job is not sent", "JWJobAttributesFromSettings");
            return kJWParamErr;
        }
        // The last argument marks the value as secret, so description() writes "(hidden)" in its
        // place. When the ticket names no encryption method, "none" is sent along with the PIN.
        out.set("job-password", pin, false, true);
        out.set("job-password-encryption", encryption.isEmpty() || !isIPPKeyword(encryption) ? "none" : encryption);
        return kJWNoErr;
    }

    // PPD main keywords of the settings that name job options of the destination.
    void ppdKeywords(qint64 finishingSelection)
    {
        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
            const QString &key = it.key();
            // The derived options are skipped because earlier steps have already translated them;
            // copying them here could bring back a choice those steps had changed or left out.
            if (!isPPDKeyword(key) || kDerivedPPDKeywords.contains(key) || kSecretKeys.contains(key))
                continue;
            // A selection of 0 wants no finishing and 1 wants the template, so the separate
            // finishing keywords stay out for both. The next test does the reverse for the
            // template, which stays out for 0 and 2. With -1 both kinds may pass.
            if (kFinishingKeywords.contains(key) && (finishingSelection == 0 || finishingSelection == 1))
                continue;
            if (key == u"cupsFinishingTemplate" && (finishingSelection == 0 || finishingSelection == 2))
                continue;
            if (it.value().typeId() != QMetaType::QString)
                continue;
            const QByteArray keyword = key.toLatin1();
            const QByteArray value = it.value().toString().trimmed().toUtf8();
            bool secret = false;
            if (ppd) {
                ppd_option_t *option = ppdFindOption(ppd, keyword.constData());
                // An option that the PPD lacks is skipped before it is marked as used, so it can
                // still be reported at the end. An option the PPD has counts as used even if its
                // value is refused below.
                if (!option || ppdOptionIsInstallable(ppd, option))
                    continue;
                used.insert(key);
                if (key == u"cupsFinishingTemplate") {
                    const QByteArray ipp = finishingTemplateForPrinter(option, value);
                    if (ipp.isEmpty())
                        qCDebug(lcFendrelPlatform, "%s: %s has no choice as given; the printer's default applies",
                                "JWJobAttributesFromSettings", keyword.constData());
                    else if (!out.contains(keyword))
                        out.set(keyword, ipp);
                    continue;
                }
                // "Custom." values are not among the listed choices, so they pass on the strength
                // of the PPD declaring a custom form for the option. Without that, the text must
                // match a choice like any other.
                const bool custom = value.startsWith("Custom.") && ppdFindCustomOption(ppd, keyword.constData());
                if (!custom && !ppdFindChoice(option, value.constData())) {
                    qCDebug(lcFendrelPlatform, "%s: %s has no choice as given; the printer's default applies", "JWJobAttributesFromSettings",
                            keyword.constData());
                    continue;
                }
                secret = custom && ppdOptionTakesSecret(ppd, keyword.constData());
            } else {
                // With no PPD to check against, only the well-known keywords pass, and the form of
                // the choice is tested instead of its presence in a list.
                if (!kCommonPPDKeywords.contains(key))
                    continue;
                used.insert(key);
                if (!isPPDKeyword(QString::fromUtf8(value))) {
                    qCDebug(lcFendrelPlatform, "%s: %s holds a malformed choice", "JWJobAttributesFromSettings", keyword.constData());
                    continue;
                }
            }
            // CUPS separates several values by commas, so one choice containing a comma could be
            // read as more than one.
            if (!isCleanValue(value, 255) || value.contains(',')) {
                qCDebug(lcFendrelPlatform, "%s: %s holds a malformed value", "JWJobAttributesFromSettings", keyword.constData());
                continue;
            }
            if (!out.contains(keyword))
                out.set(keyword, value, false, secret);
        }
    }

    // IPP job-template attributes given by name in the settings (from printer presets and the
    // like) fill in what the ticket's own keys did not say.
    void literalIPP(qint64 finishingSelection)
    {
        // One IPP attribute and the values accepted for it. An empty set means that the form of a
        // keyword is enough, except for "finishings" and "job-priority", which have tests of their
        // own in the loop.
        struct Rule {
            const char *name;
            QSet<QByteArray> values; // empty: checked below
        };
        static const QList<Rule> rules = {
            {"print-quality", {"3", "4", "5"}},
            {"sides", {"one-sided", "two-sided-long-edge", "two-sided-short-edge"}},
            {"print-color-mode", {"auto", "auto-monochrome", "bi-level", "color", "monochrome",
                                  "process-bi-level", "process-monochrome"}},
            {"print-scaling", {"auto", "auto-fit", "fill", "fit", "none"}},
            {"print-content-optimize", {"auto", "graphic", "photo", "text", "text-and-graphic"}},
            {"number-up", {"1", "2", "4", "6", "9", "16"}},
            {"orientation-requested", {"3", "4", "5", "6"}},
            {"multiple-document-handling", {"separate-documents-collated-copies",
                                            "separate-documents-uncollated-copies"}},
            {"output-bin", {}},
            {"media", {}},
            {"finishings", {}},
            {"job-priority", {}},
        };
        for (const Rule &rule : rules) {
            const QString key = QString::fromLatin1(rule.name);
            if (!settings.contains(key))
                continue;
            // Marked as used even if the next line passes it over. A value derived from the ticket
            // stays in force: when sides() has written "sides", a literal "sides" from a preset
            // has no effect.
            used.insert(key);
            if (out.contains(rule.name))
                continue;
            const QVariant v = settings.value(key);
            if (key == u"finishings") {
                // No finishing, or a template, leaves the printer's own options out of the job.
                if (finishingSelection == 0 || finishingSelection == 1)
                    continue;
                QByteArrayList parts;
                // A single value is treated as a list of one, so both forms go through the same
                // test.
                const QVariantList list = v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList{v};
                for (const QVariant &e : list) {
                    qint64 n;
                    // In IPP the number 3 means no finishing, which needs no ability of the
                    // printer and so is not looked up. Other numbers must lie between 4 and 65535
                    // and be taken by the destination. Unsuitable entries are dropped one by one.
                    if (toInt(e, &n) && n >= 3 && n <= 0xFFFF && (n == 3 || destinationTakesFinishing(int(n))))
                        parts.append(QByteArray::number(n));
                }
                if (!parts.isEmpty())
                    out.set("finishings", parts.join(','), true);
                continue;
            }
            // Numbers are turned into decimal text so that they can be compared with the sets
            // above: the integer 4 matches "4" for print-quality. Other unusable types become
            // empty text, which both kinds of test refuse.
            qint64 n;
            const QByteArray text = v.typeId() == QMetaType::QString ? v.toString().trimmed().toUtf8()
                                    : toInt(v, &n)                   ? QByteArray::number(n)
                                                                     : QByteArray();
            // For an attribute with an empty set the form decides: "iso_a4_210x297mm" passes as
            // media, while "A4" is refused for its capital letter.
            bool ok = rule.values.isEmpty() ? isIPPKeyword(text) : rule.values.contains(text);
            // What the destination's PPD lists, where it lists the attribute at all.
            if (ppd && key == u"output-bin")
                ok = ok && ppdHasKeyword("OutputBin", text);
            if (ppd && key == u"print-color-mode" && text == "color")
                ok = ok && ppd->color_device;
            // Replaces the keyword test above rather than adding to it, since a priority is a
            // number from 1 to 100.
            if (key == u"job-priority")
                ok = toInt(v, &n) && n >= 1 && n <= 100;
            if (ok)
                out.set(rule.name, text);
            else
                qCDebug(lcFendrelPlatform, "%s: ignoring malformed %s", "JWJobAttributesFromSettings", rule.name);
        }
    }

    // Must run after all other steps, or keys they have yet to read would be listed. Only the key
    // is logged, not its value, because the value of an unknown key might be private.
    void reportUnused()
    {
        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
            if (!used.contains(it.key()) && !out.contains(it.key().toUtf8()))
                qCDebug(lcFendrelPlatform, "%s: not a job option: %s", "JWJobAttributesFromSettings",
                        qUtf8Printable(it.key()));
    }
};

} // namespace

bool JWJobAttributes::contains(const QByteArray &name) const
{
    return std::any_of(m_attrs.begin(), m_attrs.end(), [&](const JWJobAttribute &a) { return a.name == name; });
}

// Gives an empty value for a missing attribute as well as for an empty one; contains() tells the
// two apart.
QByteArray JWJobAttributes::value(const QByteArray &name) const
{
    for (const JWJobAttribute &a : m_attrs)
        if (a.name == name)
            return a.value;
    return {};
}

QStringList JWJobAttributes::names() const
{
    QStringList n;
    for (const JWJobAttribute &a : m_attrs)
        n.append(QString::fromLatin1(a.name));
    return n;
}

// Keeps names unique: a second call for a name replaces the value in its old position, and both
// flags with it. A secret value that is set again must therefore be marked as secret again. Names
// are compared with regard to case.
void JWJobAttributes::set(const QByteArray &name, const QByteArray &value, bool list, bool secret)
{
    for (JWJobAttribute &a : m_attrs) {
        if (a.name == name) {
            a.value = value;
            a.list = list;
            a.secret = secret;
            return;
        }
    }
    m_attrs.append({name, value, list, secret});
}

void JWJobAttributes::remove(const QByteArray &name)
{
    m_attrs.removeIf([&](const JWJobAttribute &a) { return a.name == name; });
}

// Builds a new option array and returns its length; the caller must release it with
// cupsFreeOptions(). An array already held in *outOptions is not freed first. Secret values are
// included in full, so the result should not be logged.
int JWJobAttributes::toCupsOptions(cups_option_t **outOptions) const
{
    int n = 0;
    *outOptions = nullptr;
    for (const JWJobAttribute &a : m_attrs)
        n = cupsAddOption(a.name.constData(), a.value.constData(), n, outOptions);
    return n;
}

// One line of name=value pairs for the log. Secrets are replaced, and of an account ID only the
// last two characters are shown, and only if it is longer than six bytes: "12345678" gives "...78"
// and "1234" gives "...".
QString JWJobAttributes::description() const
{
    QStringList parts;
    for (const JWJobAttribute &a : m_attrs) {
        QString v;
        if (a.secret)
            v = QStringLiteral("(hidden)");
        else if (a.name == "job-account-id")
            v = QStringLiteral("...") + QString::fromUtf8(a.value).right(a.value.size() > 6 ? 2 : 0);
        else
            v = QString::fromUtf8(a.value);
        parts.append(QString::fromLatin1(a.name) + u'=' + v);
    }
    return parts.join(u' ');
}

// Serves output bins and finishing templates alike. Text that does not have the form of a PPD
// keyword, or does not end up as an IPP keyword, gives an empty result, which callers take as "do
// not send".
QByteArray JWOutputBinIPPKeyword(const QString &ppdKeyword)
{
    if (!isPPDKeyword(ppdKeyword))
        return {};
    QByteArray out;
    const QByteArray in = ppdKeyword.toLatin1();
    for (int i = 0; i < in.size(); ++i) {
        const char c = in[i];
        const char prev = i > 0 ? in[i - 1] : 0;
        // A hyphen goes before each capital that does not already follow one, and before a digit
        // that follows a letter. "Tray10" becomes "tray-10", with no hyphen between the digits,
        // and "StapleTopLeft" becomes "staple-top-left".
        if (i > 0 && ((QChar::isUpper(c) && prev != '-') || (QChar::isDigit(c) && QChar::isLetter(prev))))
            out.append('-');
        out.append(QChar::toLower(uint(uchar(c))));
    }
    out.replace('_', '-');
    return isIPPKeyword(out) ? out : QByteArray();
}

QByteArray JWMediaPWGName(const QString &ppdMediaName)
{
    const QByteArray name = ppdMediaName.toUtf8();
    if (name.isEmpty())
        return {};
    // PWG names are tried first, so a name already in that form is recognised as it is; PPD names
    // such as "A4" come second. The text is copied into the result, so the caller holds no pointer
    // into libcups data.
    if (pwg_media_t *pwg = pwgMediaForPWG(name.constData()))
        return pwg->pwg;
    if (pwg_media_t *pwg = pwgMediaForPPD(name.constData()))
        return pwg->pwg;
    return {};
}

// Works on a list of its own and hands it over only at the end, so *outAttributes keeps its former
// content if the conversion fails. A null ppd is allowed and makes the checks depend on the
// context and on fixed lists instead.
JWStatus JWJobAttributesFromSettings(const QVariantMap &settings, ppd_file_t *ppd,
                                     const JWJobAttributeContext &context, JWJobAttributes *outAttributes)
{
    if (!outAttributes)
        return kJWParamErr;
    JWJobAttributes attrs;
    Builder b{settings, ppd, context, attrs, {}};
    // Marked in advance so that reportUnused() does not mention even the names of these keys.
    for (const QString &k : kSecretKeys)
        b.used.insert(k);

    b.jobName();
    const qint64 copies = b.copies();
    b.collate(copies);
    b.pageRanges();
    b.sides();
    b.media();
    b.orientation();
    b.scaling();
    b.layout();
    b.pageSetAndOrder();
    b.colorAndQuality();
    // The value -1 stands for a ticket that makes no selection, where both the finishing keywords
    // and the template are allowed. It is set again after a failed read so that this holds
    // whatever the read did.
    qint64 selection = -1;
    if (!toInt(b.take(kFinishingSelectionKey), &selection))
        selection = -1;
    b.finishings(selection);
    b.holdUntil();
    b.fax();
    // The only step that can fail. Returning here leaves the caller without any new attributes, so
    // a job whose PIN cannot be sent is not built without it.
    if (const JWStatus st = b.security(); st != kJWNoErr)
        return st;
    // These two come after the deriving steps because they skip names that are already in the
    // list. Run earlier, they would settle values such as "sides" before the ticket's own keys
    // were considered for the same name.
    b.ppdKeywords(selection);
    b.literalIPP(selection);
    b.reportUnused();
    // Logged through description(), which masks the PIN, and before the list is moved out, after
    // which its content could not be relied on.
    qCDebug(lcFendrelPlatform, "%s: %s", "JWJobAttributesFromSettings", qUtf8Printable(attrs.description()));
    *outAttributes = std::move(attrs);
    return kJWNoErr;
}

// Flattens the settings object into a map and converts that. An error from the first step is
// returned as it is, and *outAttributes is then left untouched.
JWStatus JWJobAttributesFromPrintSettings(JWPrintSettings settings, ppd_file_t *ppd,
                                          const JWJobAttributeContext &context, JWJobAttributes *outAttributes)
{
    QVariantMap dict;
    if (const JWStatus st = JWPrintSettingsCreateDict(settings, &dict); st != kJWNoErr)
        return st;
    return JWJobAttributesFromSettings(dict, ppd, context, outAttributes);
}
