// Papers: the paper object, its ticket, names and size texts.
#include "JWPaperPrivate.h"
#include "JWPrinter.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/pwg.h>

#include <cmath>
#include <mutex>

Q_LOGGING_CATEGORY(lcJWPaper, "fendrel.printing.paper")

const QString kJWPaperInfoPaperIDKey = QStringLiteral("com.zelto.print.PaperInfo.JWPaperName");
const QString kJWPaperInfoDisplayNameKey = QStringLiteral("com.zelto.print.PaperInfo.JWDisplayName");
const QString kJWPaperInfoPPDPaperNameKey = QStringLiteral("com.zelto.print.PaperInfo.ppd.JWPaperName");
const QString kJWPaperInfoOtherNamesKey = QStringLiteral("com.zelto.print.PaperInfo.JWOtherNames");
const QString kJWPaperInfoPaperRectKey = QStringLiteral("com.zelto.print.PaperInfo.JWUnadjustedPaperRect");
const QString kJWPaperInfoPageRectKey = QStringLiteral("com.zelto.print.PaperInfo.JWUnadjustedPageRect");
const QString kJWPaperInfoCustomPaperKey = QStringLiteral("com.zelto.print.PaperInfo.JWCustomPaper");
const QString kJWPaperInfoPrinterIDKey = QStringLiteral("com.zelto.print.PaperInfo.JWPrinterID");
// JWPaperCreateJWTicketRef writes this item, but JWPaperCreateWithTicketRef does not read it back,
// so a paper rebuilt from a ticket takes its names from the other keys.
const QString kJWPaperInfoPPDPaperCodeNameKey = QStringLiteral("JWPPDPaperCodeName");

JWOpaquePaper::~JWOpaquePaper()
{
    // Gives back the reference makePaper took with JWRetain. Papers made without a printer arrive
    // here with the field still null.
    JWRelease(printer);
}

namespace {

// Also the base of the metric units below: 210 mm is 210 * 72 / 25.4 = 595.28 points.
constexpr double kPointsPerMM = 72.0 / 25.4;

// Keeps the papers made here under the same bounds as values read from a PPD: 1 point to 10 m,
// about 28346 points. Zero and negative lengths fail too.
bool validLength(double v)
{
    return jwpaper::plausibleLength(v);
}

// Margins as the paper keeps them: finite, not negative, and not wider or taller than the sheet.
bool normalizeMargins(const JWRect &in, double width, double height, JWRect *out)
{
    // This test must come before the clamping: std::max(0.0, NaN) yields 0.0, so a NaN margin
    // would otherwise turn silently into a zero margin.
    const double values[] = {in.top, in.left, in.bottom, in.right};
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    // Negative margins become 0 rather than an error; the order is JWRect's top, left, bottom,
    // right.
    JWRect m{std::max(0.0, in.top), std::max(0.0, in.left), std::max(0.0, in.bottom),
             std::max(0.0, in.right)};
    // The sums are checked after clamping. On a 612 point wide sheet, left 300 and right 312 still
    // pass with no printable width left, while 300 and 313 are refused.
    if (m.left + m.right > width || m.top + m.bottom > height)
        return false;
    *out = m;
    return true;
}

QString numberText(double v, int decimals)
{
    return QLocale().toString(v, 'f', decimals);
}

} // namespace

namespace jwpaper {

QString ppdText(const char *text)
{
    // A null pointer gives a null QString, so callers can pass optional PPD fields straight in.
    if (!text)
        return {};
    const QByteArray bytes(text);
    // Stateless makes a multi-byte sequence cut off at the end count as an error instead of being
    // held back for a next call, so such text also takes the Latin-1 path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: the conversion happens on assignment to the QString, so hasError
    // means something only after this line.
    QString s = utf8(bytes);
    if (!utf8.hasError())
        return s;
    return QString::fromLatin1(bytes);
}

bool userIsMetric()
{
    // Only the US system counts as inches; a locale with the UK imperial system is treated as
    // metric. The answer follows the application's default QLocale.
    return QLocale().measurementSystem() != QLocale::ImperialUSSystem;
}

// Tries the name as a PWG name, then as a PPD keyword, then as a legacy name, and takes the first
// hit. The fields are copied into MediaInfo because libcups can return a pointer to per-thread
// storage that a later lookup overwrites.
std::optional<MediaInfo> mediaForName(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QByteArray n = name.toUtf8();
    pwg_media_t *m = pwgMediaForPWG(n.constData());
    if (!m)
        m = pwgMediaForPPD(n.constData());
    if (!m)
        m = pwgMediaForLegacy(n.constData());
    // A PPD keyword may carry a variant after a dot, as in "Letter.Borderless"; the part before
    // the dot, "Letter", names the sheet. "Custom." names are kept out because their dot
    // introduces the size.
    if (!m && !name.startsWith(QLatin1String("Custom.")) && name.contains(QLatin1Char('.'))) {
        const QByteArray base = n.left(n.indexOf('.'));
        m = pwgMediaForPPD(base.constData());
    }
    if (!m || m->width <= 0 || m->length <= 0)
        return std::nullopt;
    MediaInfo info;
    info.pwgName = QString::fromUtf8(m->pwg);
    info.ppdName = m->ppd ? QString::fromUtf8(m->ppd) : QString();
    // libcups gives sizes in hundredths of a millimetre, 2540 to the inch: A4's 21000 by 29700
    // becomes 595.28 by 841.89 points.
    info.width = m->width * 72.0 / 2540.0;
    info.height = m->length * 72.0 / 2540.0;
    return info;
}

// Looks the name up in libcups' table first, so a PPD keyword, a legacy name and a PWG name of one
// sheet all end at the same text. The result is null for a sheet that is found but has no name
// here, which lets callers fall back to a size text.
QString standardMediaName(const QString &name)
{
    const auto media = mediaForName(name);
    if (!media)
        return {};
    // Base names of the PWG table (class_base_size) with their usual English names.
    static const QHash<QString, QString> names = {
        {QStringLiteral("na_letter"), QStringLiteral("US Letter")},
        {QStringLiteral("na_legal"), QStringLiteral("US Legal")},
        {QStringLiteral("na_executive"), QStringLiteral("Executive")},
        {QStringLiteral("na_ledger"), QStringLiteral("Tabloid")},
        {QStringLiteral("na_invoice"), QStringLiteral("Statement")},
        {QStringLiteral("na_number-10"), QStringLiteral("Envelope #10")},
        {QStringLiteral("na_number-9"), QStringLiteral("Envelope #9")},
        {QStringLiteral("na_monarch"), QStringLiteral("Envelope Monarch")},
        {QStringLiteral("na_index-3x5"), QStringLiteral("3 x 5 in")},
        {QStringLiteral("na_index-4x6"), QStringLiteral("4 x 6 in")},
        {QStringLiteral("na_5x7"), QStringLiteral("5 x 7 in")},
        {QStringLiteral("na_govt-letter"), QStringLiteral("8 x 10 in")},
        {QStringLiteral("iso_dl"), QStringLiteral("Envelope DL")},
        {QStringLiteral("jpn_hagaki"), QStringLiteral("Postcard (Hagaki)")},
        {QStringLiteral("om_16k"), QStringLiteral("16K")},
    };
    // A PWG name has the form class_base_size: "iso_a4_210x297mm" splits into "iso", "a4" and the
    // size, and the lookup key is "iso_a4".
    const QStringList parts = media->pwgName.split(QLatin1Char('_'));
    if (parts.size() < 3)
        return {};
    const QString base = parts[0] + QLatin1Char('_') + parts[1];
    if (const auto it = names.constFind(base); it != names.constEnd())
        return *it;
    // iso_a4, iso_b5, jis_b5, iso_c5: the series letter and number.
    const QString sheet = parts[1];
    // The class matters as much as the letter, since ISO and JIS B sheets differ in size: "iso_b5"
    // gives "B5" and "jis_b5" gives "JIS B5", while "iso_c5" gives "Envelope C5".
    if (sheet.size() >= 2 && sheet[1].isDigit()) {
        const QString upper = sheet.toUpper();
        if (parts[0] == QLatin1String("iso") && (sheet[0] == QLatin1Char('a') || sheet[0] == QLatin1Char('b')))
            return upper;
        if (parts[0] == QLatin1String("jis") && sheet[0] == QLatin1Char('b'))
            return QStringLiteral("JIS ") + upper;
        if (parts[0] == QLatin1String("iso") && sheet[0] == QLatin1Char('c'))
            return QStringLiteral("Envelope ") + upper;
    }
    return {};
}

// Strips the prefix and the unit, then splits at the "x": "Custom.8.5x11in" gives 8.5 * 72 = 612
// and 11 * 72 = 792 points. The outputs are written only on success, so a caller's values survive
// a false return.
bool parseCustomSizeName(const QString &name, double *width, double *height)
{
    if (!name.startsWith(QLatin1String("Custom.")))
        return false;
    QString spec = name.mid(7);
    double factor = 1.0;
    // The order matters: "m" has to come last because "mm" and "cm" end with it too. Tried first,
    // it would cut "210x297mm" to "210x297m", whose height is no number.
    static const struct { const char *unit; double factor; } units[] = {
        {"mm", kPointsPerMM}, {"cm", 10 * kPointsPerMM}, {"in", 72.0}, {"ft", 864.0},
        {"pt", 1.0}, {"m", 1000 * kPointsPerMM},
    };
    for (const auto &u : units) {
        if (spec.endsWith(QLatin1String(u.unit))) {
            factor = u.factor;
            spec.chop(int(qstrlen(u.unit)));
            break;
        }
    }
    const int x = spec.indexOf(QLatin1Char('x'));
    // Refuses both a missing "x" (-1) and an empty width, where the "x" is the first character
    // (0).
    if (x <= 0)
        return false;
    bool okW = false, okH = false;
    // QString::toDouble reads the C locale's number form, as PPD keywords are written.
    const double w = spec.left(x).toDouble(&okW) * factor;
    const double h = spec.mid(x + 1).toDouble(&okH) * factor;
    // The bounds apply to the converted points, not to the written numbers: "0.5x11in" passes with
    // a width of 36 points, but "0.5x11" without a unit is below one point and fails.
    if (!okW || !okH || !validLength(w) || !validLength(h))
        return false;
    *width = w;
    *height = h;
    return true;
}

bool plausibleLength(double points)
{
    return std::isfinite(points) && points >= kMinMediaLength && points <= kMaxMediaLength;
}

// Unlike a side, a margin may be 0, as on a borderless sheet.
bool plausibleMargin(double points)
{
    return std::isfinite(points) && points >= 0 && points <= kMaxMediaLength;
}

void reportImplausiblePPDValue(ppd_file_t *ppd, const char *what, double value)
{
    // Never destroyed: a worker may still open a PPD while the process exits.
    static std::mutex &mutex = *new std::mutex;
    static QSet<QString> &reported = *new QSet<QString>;
    // The PPD's address stands for the file in the key, so the same value is logged again for a
    // PPD at another address or under another description.
    const QString key = QStringLiteral("%1:%2:%3").arg(quintptr(ppd)).arg(QLatin1String(what)).arg(value);
    // Held over both the lookup and the insertion, so two threads meeting the same value log it
    // once.
    QMutexLocker lock(&mutex);
    if (reported.contains(key))
        return;
    reported.insert(key);
    qCWarning(lcJWPaper, "the PPD's %s (%g) is outside any real medium: it is taken as damaged and ignored", what,
              value);
}

QString customSizeName(double width, double height)
{
    auto num = [](double v) {
        // A value within 0.005 of a whole number is written without a fraction: 612.003 becomes
        // "612", not "612.00", while 595.2756 becomes "595.28". The rounding means a parsed name
        // may differ slightly from the original size.
        const double r = std::round(v);
        if (std::fabs(v - r) < 0.005)
            return QString::number(qint64(r));
        return QString::number(v, 'f', 2);
    };
    return QStringLiteral("Custom.%1x%2").arg(num(width), num(height));
}

} // namespace jwpaper

using namespace jwpaper;

namespace {

// The creators in this file all end here, so the rules for size, margins and identity are kept in
// one place. outPaper is nulled before the other checks and set last, so a failed call leaves null
// and no half-filled object.
JWStatus makePaper(JWPrinter printer, const QString &paperID, const QString &displayName,
                   const QString &ppdPaperName, const QStringList &otherNames, double width,
                   double height, const JWRect &margins, bool custom, int flags,
                   const QString &printerID, JWPaper *outPaper)
{
    if (!outPaper)
        return kJWParamErr;
    *outPaper = nullptr;
    if (!validLength(width) || !validLength(height))
        return kJWParamErr;
    JWRect m;
    if (!normalizeMargins(margins, width, height, &m))
        return kJWParamErr;
    // The PPD name stands in for a missing identifier. With neither, a plain paper is refused
    // because nothing could tell it apart later.
    QString id = paperID.isEmpty() ? ppdPaperName : paperID;
    if (id.isEmpty()) {
        if (!custom)
            return kJWParamErr;
        // A custom paper the user left unnamed still needs an identity of its own.
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    auto *p = new JWOpaquePaper;
    p->paperID = id;
    p->displayName = displayName;
    p->ppdPaperName = ppdPaperName;
    p->otherNames = otherNames;
    p->width = width;
    p->height = height;
    p->margins = m;
    p->custom = custom;
    p->flags = flags;
    // With a printer, its own ID is recorded and the printerID argument is ignored; the argument
    // counts only for papers that hold no printer, such as those from tickets. The retain is
    // balanced in the destructor.
    if (printer) {
        JWRetain(printer);
        p->printer = printer;
        p->printerID = JWPrinterGetID(printer);
    } else {
        p->printerID = printerID;
    }
    *outPaper = p;
    return kJWNoErr;
}

QString ticketString(JWTicketRef ticket, const QString &key)
{
    return JWTicketGetThisTypedItem(ticket, key, QMetaType::QString).toString();
}

bool ticketHas(JWTicketRef ticket, const QString &key)
{
    QVariant v;
    return JWTicketGetItem(ticket, key, &v) == kJWNoErr && v.isValid();
}

} // namespace

// The name goes in as display name and PPD name alike, so with an empty paperID it becomes the
// identifier too; a fresh UUID is made only when both are empty.
JWStatus JWPaperCreateCustom(JWPrinter printer, const QString &paperID, const QString &name,
                             double width, double height, const JWRect &margins, JWPaper *outPaper)
{
    return makePaper(printer, paperID, name, name, {}, width, height, margins, true, 0, {}, outPaper);
}

JWStatus JWPaperCreate(JWPrinter printer, const QString &paperID, const QString &displayName,
                       const QString &ppdPaperName, double width, double height,
                       const JWRect &margins, JWPaper *outPaper)
{
    return makePaper(printer, paperID, displayName, ppdPaperName, {}, width, height, margins,
                     false, 0, {}, outPaper);
}

// The one creator here that passes the caller's flags on; the others give 0.
JWStatus JWPaperCreateInternal(JWPrinter printer, const QString &paperID, const QString &displayName,
                               const QString &ppdPaperName, const QStringList &otherNames,
                               double width, double height, const JWRect &margins, int flags,
                               JWPaper *outPaper)
{
    return makePaper(printer, paperID, displayName, ppdPaperName, otherNames, width, height,
                     margins, false, flags, {}, outPaper);
}

JWStatus JWPaperCreateWithTicketRef(JWTicketRef paperTicket, JWPaper *outPaper)
{
    if (!outPaper)
        return kJWParamErr;
    *outPaper = nullptr;
    if (!paperTicket)
        return kJWParamErr;
    const JWRect paperRect = JWTicketGetThisJWRect(paperTicket, kJWPaperInfoPaperRectKey);
    // The size is taken as differences, so a rectangle whose origin is not 0,0 still gives the
    // right sheet.
    const double width = paperRect.right - paperRect.left;
    const double height = paperRect.bottom - paperRect.top;
    if (!validLength(width) || !validLength(height))
        return kJWInvalidTicketErr;
    JWRect margins;
    if (ticketHas(paperTicket, kJWPaperInfoPageRectKey)) {
        const JWRect page = JWTicketGetThisJWRect(paperTicket, kJWPaperInfoPageRectKey);
        // Turns page edges into distances from the sheet's edges. For a sheet of 0, 0, 792, 612
        // and a page of 18, 18, 774, 594, the margins are 18 on each side.
        margins = {page.top - paperRect.top, page.left - paperRect.left, paperRect.bottom - page.bottom,
                   paperRect.right - page.right};
    }
    const QString id = ticketString(paperTicket, kJWPaperInfoPaperIDKey);
    const QString ppdName = ticketString(paperTicket, kJWPaperInfoPPDPaperNameKey);
    // makePaper would give a nameless custom paper a new UUID. Refusing it here keeps one ticket
    // from producing a different identity each time it is read.
    if (id.isEmpty() && ppdName.isEmpty())
        return kJWInvalidTicketErr;
    const bool custom = JWTicketGetThisTypedItem(paperTicket, kJWPaperInfoCustomPaperKey,
                                                 QMetaType::Bool).toBool();
    const QStringList others = JWTicketGetThisTypedItem(paperTicket, kJWPaperInfoOtherNamesKey,
                                                        QMetaType::QStringList).toStringList();
    const JWStatus st = makePaper(nullptr, id, ticketString(paperTicket, kJWPaperInfoDisplayNameKey),
                                  ppdName, others, width, height, margins, custom, 0,
                                  ticketString(paperTicket, kJWPaperInfoPrinterIDKey), outPaper);
    // outPaper was checked above, so a parameter error from makePaper can only come from the
    // ticket's contents, such as margins larger than the sheet.
    return st == kJWParamErr ? kJWInvalidTicketErr : st;
}

JWStatus JWPaperCreateWithTicketRef(const QVariantMap &paperDict, JWPaper *outPaper)
{
    if (!outPaper)
        return kJWParamErr;
    *outPaper = nullptr;
    JWTicketRef ticket = nullptr;
    const JWStatus st = JWTicketCreateFromDict(paperDict, kJWPaperInfoTicketType, &ticket);
    // A success status with no ticket is also turned into an error, so the caller does not see
    // kJWNoErr with a null paper.
    if (st != kJWNoErr || !ticket)
        return st != kJWNoErr ? st : kJWInvalidTicketErr;
    const JWStatus result = JWPaperCreateWithTicketRef(ticket, outPaper);
    // The temporary ticket is released whether or not a paper was made; the paper keeps its own
    // values and no link to the ticket.
    JWTicketRelease(ticket);
    return result;
}

// Flags are not written, so a paper that goes through a ticket comes back with flags 0 and,
// holding just the printer's ID, without its printer.
JWStatus JWPaperCreateJWTicketRef(JWPaper paper, JWTicketRef *outTicket)
{
    if (!outTicket)
        return kJWParamErr;
    *outTicket = nullptr;
    if (!paper)
        return kJWParamErr;
    JWTicketRef t = nullptr;
    JWStatus st = JWTicketCreate(kJWPaperInfoTicketType, &t);
    if (st != kJWNoErr || !t)
        return st != kJWNoErr ? st : kJWMemFullErr;
    // JWRect runs top, left, bottom, right, so the height comes before the width. With a bottom
    // margin of 18 on a 792 point sheet, the page's bottom edge is 774.
    const JWRect paperRect{0, 0, paper->height, paper->width};
    const JWRect pageRect{paper->margins.top, paper->margins.left, paper->height - paper->margins.bottom,
                          paper->width - paper->margins.right};
    const QString codeName = paper->ppdPaperName.isEmpty() ? paper->displayName : paper->ppdPaperName;
    // The items are all set while the array is built, and the loop below then reports the first
    // failure. An empty printer ID counts as success and leaves the item out.
    const JWStatus results[] = {
        JWTicketSetItem(t, kJWPaperInfoPaperIDKey, paper->paperID, false),
        JWTicketSetItem(t, kJWPaperInfoDisplayNameKey, paper->displayName, false),
        JWTicketSetItem(t, kJWPaperInfoPPDPaperNameKey, paper->ppdPaperName, false),
        JWTicketSetItem(t, kJWPaperInfoOtherNamesKey, paper->otherNames, false),
        JWTicketSetJWRect(t, kJWPaperInfoPaperRectKey, paperRect, false),
        JWTicketSetJWRect(t, kJWPaperInfoPageRectKey, pageRect, false),
        JWTicketSetItem(t, kJWPaperInfoCustomPaperKey, paper->custom, false),
        paper->printerID.isEmpty() ? kJWNoErr
                                   : JWTicketSetItem(t, kJWPaperInfoPrinterIDKey, paper->printerID, false),
        JWTicketSetItem(t, kJWPaperInfoPPDPaperCodeNameKey, codeName, false),
    };
    for (JWStatus r : results) {
        if (r != kJWNoErr) {
            JWTicketRelease(t);
            return r;
        }
    }
    *outTicket = t;
    return kJWNoErr;
}

// Each getter leaves the output untouched when it returns kJWParamErr.
#define JW_PAPER_GETTER(name, type, field)            \
    JWStatus name(JWPaper paper, type *out)           \
    {                                                 \
        if (!paper || !out)                           \
            return kJWParamErr;                       \
        *out = paper->field;                          \
        return kJWNoErr;                              \
    }

JW_PAPER_GETTER(JWPaperGetID, QString, paperID)
JW_PAPER_GETTER(JWPaperGetDisplayName, QString, displayName)
JW_PAPER_GETTER(JWPaperGetPPDPaperName, QString, ppdPaperName)
JW_PAPER_GETTER(JWPaperGetOtherNames, QStringList, otherNames)
JW_PAPER_GETTER(JWPaperGetWidth, double, width)
JW_PAPER_GETTER(JWPaperGetHeight, double, height)
JW_PAPER_GETTER(JWPaperGetMargins, JWRect, margins)
JW_PAPER_GETTER(JWPaperGetPrinterID, QString, printerID)

#undef JW_PAPER_GETTER

JWPrinter JWPaperGetPrinter(JWPaper paper)
{
    return paper ? paper->printer : nullptr;
}

bool JWPaperIsCustom(JWPaper paper)
{
    return paper && paper->custom;
}

int JWPaperGetFlags(JWPaper paper)
{
    return paper ? paper->flags : 0;
}

// Falls through a chain of sources and stops at the first that gives text. Reordering the steps
// changes which name the user sees.
JWStatus JWPaperCreateLocalizedName(JWPaper paper, JWPrinter printer, QString *outName)
{
    if (!outName)
        return kJWParamErr;
    *outName = QString();
    if (!paper)
        return kJWParamErr;
    // JWPaperCreateCustom stores the user's name as the PPD name too, so a custom paper called
    // "A4" must skip this step or the printer's text would replace the user's. "Custom." sizes
    // skip it so that a display name wins over a size text.
    if (!paper->custom && printer && !paper->ppdPaperName.isEmpty()
        && !paper->ppdPaperName.startsWith(QLatin1String("Custom."))) {
        const QString text = localizedNameFromPPDChoice(JWPrinterGetPPD(printer), paper->ppdPaperName);
        if (!text.isEmpty()) {
            *outName = text;
            return kJWNoErr;
        }
    }
    if (!paper->displayName.isEmpty()) {
        *outName = paper->displayName;
        return kJWNoErr;
    }
    // A paper known only by its size: the printer's own name for that sheet.
    if (!paper->custom && printer) {
        ppd_file_t *ppd = JWPrinterGetPPD(printer);
        const auto match = matchMediaName(ppd, paper);
        // A turned or custom match is not the same listed sheet, so its text would mislead; the
        // standard names below are tried instead.
        if (match && !match->custom && !match->turned) {
            const QString text = localizedNameFromPPDChoice(ppd, match->name);
            if (!text.isEmpty()) {
                *outName = text;
                return kJWNoErr;
            }
        }
    }
    // An unnamed custom paper may have only a generated UUID as its identifier, so its size is
    // shown instead.
    if (paper->custom) {
        *outName = JWPaperCreatePaperSizeStringPrivate(paper);
        return kJWNoErr;
    }
    // The PPD name is tried before the identifier, and the bare identifier is the last resort.
    QString standard = standardMediaName(paper->ppdPaperName);
    if (standard.isEmpty())
        standard = standardMediaName(paper->paperID);
    *outName = standard.isEmpty() ? paper->paperID : standard;
    return kJWNoErr;
}

namespace jwpaper {
// The size text of a width and height in points, in the user's unit.
QString sizeText(double width, double height)
{
    // Millimetres are rounded to whole numbers and inches keep two decimals: 612 by 792 points,
    // 215.9 by 279.4 mm, reads "216 by 279 mm". Digits and separators follow the user's locale, so
    // this text is for display and not for parsing back.
    if (userIsMetric()) {
        return QCoreApplication::translate("JWPaper", "%1 by %2 mm")
            .arg(numberText(std::round(width / kPointsPerMM), 0),
                 numberText(std::round(height / kPointsPerMM), 0));
    }
    return QCoreApplication::translate("JWPaper", "%1 by %2 inches")
        .arg(numberText(width / 72.0, 2), numberText(height / 72.0, 2));
}
} // namespace jwpaper

QString JWPaperCreatePaperSizeStringPrivate(JWPaper paper)
{
    if (!paper)
        return {};
    return sizeText(paper->width, paper->height);
}

QString RXBCreateLocalizedPaperName2(const QString &mediaName, int flags)
{
    Q_UNUSED(flags);
    const QString standard = standardMediaName(mediaName);
    if (!standard.isEmpty())
        return standard;
    double w = 0, h = 0;
    if (parseCustomSizeName(mediaName, &w, &h))
        return sizeText(w, h);
    // A self-describing name of no standard sheet (a roll cut to length, a custom size).
    if (mediaName.count(QLatin1Char('_')) >= 2) {
        // With two underscores the name can have the class_base_size form: "roll_max_8.5x20.00in"
        // comes out as 612 by 1440 points and is shown as a size. A name without them is returned
        // as it stands, even if the table knows its size.
        if (const auto media = mediaForName(mediaName))
            return sizeText(media->width, media->height);
    }
    return mediaName;
}
