// Page formats: orientation, scale, paper and the adjusted rectangles derived from them.
#include "JWPageFormat.h"
#include "JWObjectsPrivate.h"
#include "JWPaper.h"
#include "JWPrinter.h"
#include "JWPrinterPapers.h"

#include <cmath>

const QString kJWPageFormatOrientationKey = QStringLiteral("com.zelto.print.PageFormat.JWOrientation");
const QString kJWPageFormatScaleKey = QStringLiteral("com.zelto.print.PageFormat.JWScaling");
const QString kJWPageFormatFormattingPrinterKey = QStringLiteral("com.zelto.print.PageFormat.FormattingPrinter");
const QString kJWPageFormatAdjustedPageRectKey = QStringLiteral("com.zelto.print.PageFormat.JWAdjustedPageRect");
const QString kJWPageFormatAdjustedPaperRectKey = QStringLiteral("com.zelto.print.PageFormat.JWAdjustedPaperRect");

namespace {

const QString kClientID = QStringLiteral("com.zelto.jobweaver");
// In points, for width and height alike: 595 and 595.28 count as the same size, 595 and 612 do
// not.
constexpr double kSizeTolerance = 2.0;

// The ticket is borrowed: callers here do not release it, and the paper cache retains it before
// keeping it. The status is ignored, so null stands for "no paper".
JWTicketRef paperTicketOf(JWPageFormat format)
{
    JWTicketRef sub = nullptr;
    JWTicketGetTicket(format->ticket, kJWPaperInfoTicketType, 0, &sub);
    return sub;
}

// Puts the region's default paper (of no printer) into the page format; false when none is made.
bool installDefaultPaper(JWPageFormat format)
{
    JWPaper paper = nullptr;
    if (JWPrinterCreateDefaultPaper(nullptr, &paper) != kJWNoErr || !paper)
        return false;
    JWTicketRef t = nullptr;
    const bool ok = JWPaperCreateJWTicketRef(paper, &t) == kJWNoErr && t
                    && JWTicketSetTicket(format->ticket, t, 0) == kJWNoErr;
    // Both references made here are dropped whether or not the ticket was stored; the format's
    // ticket holds its sub-tickets by references of its own.
    JWTicketRelease(t);
    JWRelease(paper);
    return ok;
}

// A sheet as bare sizes and margins, so that turning it only permutes fields and the rectangle
// arithmetic needs no case for each orientation.
struct Sheet {
    double width = 0, height = 0;
    double top = 0, left = 0, bottom = 0, right = 0; // margins
};

// On false, *out is left as it was.
bool sheetFromPaperTicket(JWTicketRef t, Sheet *out)
{
    if (!t)
        return false;
    const JWRect paper = JWTicketGetThisJWRect(t, kJWPaperInfoPaperRectKey);
    const double w = paper.right - paper.left, h = paper.bottom - paper.top;
    // Written as !(w > 0) so that NaN is refused along with zero and negative sizes.
    if (!(w > 0) || !(h > 0))
        return false;
    Sheet s;
    s.width = w;
    s.height = h;
    const JWRect page = JWTicketGetThisJWRect(t, kJWPaperInfoPageRectKey);
    // Without a usable page rectangle the margins stay 0 and the whole sheet counts as imageable.
    if (page.right > page.left && page.bottom > page.top) {
        // Margins are the gaps between the two rectangles: paper {-18, -18, 774, 594} around page
        // {0, 0, 756, 576} gives 18 on each side. A page edge outside the paper gives 0, not a
        // negative margin.
        s.top = std::max(0.0, page.top - paper.top);
        s.left = std::max(0.0, page.left - paper.left);
        s.bottom = std::max(0.0, paper.bottom - page.bottom);
        s.right = std::max(0.0, paper.right - page.right);
        // A page rectangle lying off the paper can yield margins that use up the sheet; they are
        // dropped so that the imageable size stays positive.
        if (s.left + s.right >= w || s.top + s.bottom >= h)
            s.top = s.left = s.bottom = s.right = 0;
    }
    *out = s;
    return true;
}

// The margins the printer's PPD gives the paper's page size, when it has it at the same size.
void applyPrinterMargins(JWPrinter printer, JWTicketRef paperTicket, Sheet *sheet)
{
    if (!printer || !paperTicket)
        return;
    ppd_file_t *ppd = JWPrinterGetPPD(printer);
    const QString ppdName = JWTicketGetRZString(paperTicket, 0, 0, kJWPaperInfoPPDPaperNameKey);
    // Each early return leaves the sheet with the margins of the paper ticket.
    if (!ppd || ppdName.isEmpty())
        return;
    JWTicketRef printerPaper = nullptr;
    if (JWCreatePaperInfoTicketFromPPDPaperName(ppd, ppdName, &printerPaper) != kJWNoErr || !printerPaper)
        return;
    Sheet fromPrinter;
    // The same PPD name may stand for another size on this printer, so both dimensions must agree
    // before its margins are taken. The sheet keeps its own width and height.
    if (sheetFromPaperTicket(printerPaper, &fromPrinter)
        && std::fabs(fromPrinter.width - sheet->width) < kSizeTolerance
        && std::fabs(fromPrinter.height - sheet->height) < kSizeTolerance) {
        sheet->top = fromPrinter.top;
        sheet->left = fromPrinter.left;
        sheet->bottom = fromPrinter.bottom;
        sheet->right = fromPrinter.right;
    }
    JWTicketRelease(printerPaper);
}

// Landscape example: a 612 x 792 sheet with top 10, left 20, bottom 30, right 40 becomes 792 x 612
// with top 40, left 10, bottom 20, right 30. Reverse landscape applied to that result gives the
// first sheet back.
Sheet turned(const Sheet &s, uint16_t orientation)
{
    Sheet o = s;
    switch (orientation) {
    case kJWLandscape: // a quarter turn to the left: the right edge becomes the top
        o.width = s.height;
        o.height = s.width;
        o.top = s.right;
        o.left = s.top;
        o.bottom = s.left;
        o.right = s.bottom;
        break;
    // Half a turn keeps the size and swaps opposite margins.
    case kJWReversePortrait:
        o.top = s.bottom;
        o.left = s.right;
        o.bottom = s.top;
        o.right = s.left;
        break;
    case kJWReverseLandscape: // a quarter turn to the right: the left edge becomes the top
        o.width = s.height;
        o.height = s.width;
        o.top = s.left;
        o.left = s.bottom;
        o.bottom = s.right;
        o.right = s.top;
        break;
    default:
        break;
    }
    return o;
}

// JWGetOrientation writes its output only on success, so a missing or invalid value leaves
// portrait in place.
uint16_t orientationOf(JWPageFormat format)
{
    uint16_t o = kJWPortrait;
    JWGetOrientation(format, &o);
    return o;
}

// Falls back to 100 in the same way. JWGetScale passes on only positive, finite values, so the
// division by the scale cannot hit zero.
double scaleOf(JWPageFormat format)
{
    double s = 100.0;
    JWGetScale(format, &s);
    return s;
}

// One of the adjusted rectangles, computed for no printer first when the ticket lacks it.
JWStatus adjustedRect(JWPageFormat format, const QString &key, JWRect *outRect)
{
    if (!format || !outRect)
        return kJWParamErr;
    QVariant v;
    // Only a missing item triggers the computation; a stored rectangle is returned as it stands.
    // JWSetOrientation and JWSetScale do not recompute, so their caller has to do it before
    // reading the rectangles.
    if (JWTicketGetItem(format->ticket, key, &v) != kJWNoErr) {
        const JWStatus st = JWPageFormatComputeAdjustedRectsWithPrinter(format, nullptr);
        if (st != kJWNoErr)
            return st;
    }
    *outRect = JWTicketGetThisJWRect(format->ticket, key);
    return kJWNoErr;
}

} // namespace

JWOpaquePageFormat::~JWOpaquePageFormat()
{
    dropPaperCache();
}

// Ends the life of a paper handed out by JWGetPageFormatPaper unless the caller retained it.
// Clearing the fields makes a second call harmless, as when the ticket is replaced and the object
// later destroyed.
void JWOpaquePageFormat::dropPaperCache()
{
    if (cachedPaper)
        JWRelease(cachedPaper);
    if (cachedPaperTicket)
        cachedPaperTicket->release();
    cachedPaper = nullptr;
    cachedPaperTicket = nullptr;
    cachedPaperGeneration = 0;
}

JWStatus JWPageFormatCreate(JWPageFormat *outFormat)
{
    const JWStatus st = jwticketobject::create(kJWPageFormatTicketType, outFormat);
    if (st != kJWNoErr)
        return st;
    JWPageFormat f = *outFormat;
    JWTicketSetItem(f->ticket, kJWPageFormatOrientationKey, qlonglong(kJWPortrait), false);
    JWTicketSetItem(f->ticket, kJWPageFormatScaleKey, 100.0, false);
    // Orientation, scale and paper must be in the ticket before the rectangles are computed from
    // them. Failures from here on are not reported: the format is still returned, and
    // JWGetPageFormatPaper tries the default paper again.
    installDefaultPaper(f);
    JWPageFormatComputeAdjustedRectsWithPrinter(f, nullptr);
    return kJWNoErr;
}

JWStatus JWPageFormatCopy(JWPageFormat format, JWPageFormat *outCopy)
{
    return jwticketobject::copy(format, outCopy);
}

// Also drops dest's cached paper through willReplaceTicket, so a paper borrowed from dest earlier
// must not be used afterwards.
JWStatus JWPageFormatCopyInto(JWPageFormat source, JWPageFormat dest)
{
    return jwticketobject::copyInto(source, dest);
}

// No defaults are filled in: a dictionary without orientation or scale gives a format whose
// getters answer kJWNotFoundErr, while the rectangle computation assumes portrait and 100 %.
JWStatus JWPageFormatCreateWithDictionary(const QVariantMap &dict, JWPageFormat *outFormat)
{
    return jwticketobject::createWithDictionary(dict, kJWPageFormatTicketType, outFormat);
}

JWTicketRef JWPageFormatGetTicket(JWPageFormat format)
{
    return format ? format->ticket : nullptr;
}

JWStatus JWPageFormatCreateDict(JWPageFormat format, QVariantMap *outDict)
{
    return jwticketobject::createDict(format, outDict);
}

JWStatus JWGetOrientation(JWPageFormat format, uint16_t *outOrientation)
{
    if (!format || !outOrientation)
        return kJWParamErr;
    const QVariant v = JWTicketGetThisTypedItem(format->ticket, kJWPageFormatOrientationKey, QMetaType::Double);
    if (!v.isValid())
        return kJWNotFoundErr;
    const double d = v.toDouble();
    // Reading a double lets 2.5 be refused instead of cut to 2, and NaN fails the floor
    // comparison. The range is checked before the cast because converting an out-of-range double
    // to uint16_t is undefined.
    if (d != std::floor(d) || d < double(kJWPortrait) || d > double(kJWReverseLandscape))
        return kJWNotFoundErr;
    *outOrientation = uint16_t(d);
    return kJWNoErr;
}

JWStatus JWSetOrientation(JWPageFormat format, uint16_t orientation, bool locked)
{
    if (!format || orientation < kJWPortrait || orientation > kJWReverseLandscape)
        return kJWParamErr;
    return JWTicketSetItem(format->ticket, kJWPageFormatOrientationKey, qlonglong(orientation), locked);
}

JWStatus JWGetScale(JWPageFormat format, double *outScale)
{
    if (!format || !outScale)
        return kJWParamErr;
    const QVariant v = JWTicketGetThisTypedItem(format->ticket, kJWPageFormatScaleKey, QMetaType::Double);
    if (!v.isValid() || !std::isfinite(v.toDouble()) || !(v.toDouble() > 0))
        return kJWNotFoundErr;
    *outScale = v.toDouble();
    return kJWNoErr;
}

JWStatus JWSetScale(JWPageFormat format, double scale, bool locked)
{
    if (!format || !std::isfinite(scale) || !(scale > 0))
        return kJWParamErr;
    return JWTicketSetItem(format->ticket, kJWPageFormatScaleKey, scale, locked);
}

JWStatus JWGetPageFormatPaper(JWPageFormat format, JWPaper *outPaper)
{
    if (!outPaper)
        return kJWParamErr;
    *outPaper = nullptr;
    if (!format)
        return kJWParamErr;
    JWTicketRef sub = paperTicketOf(format);
    // A hit needs the same sub-ticket at the same generation, so both a replaced ticket and one
    // edited in place miss. The test of sub keeps a format without paper from matching an empty
    // cache, where both pointers are null.
    if (sub && sub == format->cachedPaperTicket && sub->generation == format->cachedPaperGeneration) {
        *outPaper = format->cachedPaper;
        return kJWNoErr;
    }
    JWPaper paper = nullptr;
    if (!sub || JWPaperCreateWithTicketRef(sub, &paper) != kJWNoErr || !paper) {
        // No usable paper: the page format gets the region's default, as a fresh one has.
        if (!installDefaultPaper(format))
            return kJWNotFoundErr;
        // The default paper replaced the sub-ticket, so the old pointer must not be used any more.
        sub = paperTicketOf(format);
        if (!sub || JWPaperCreateWithTicketRef(sub, &paper) != kJWNoErr || !paper)
            return kJWNotFoundErr;
    }
    // The old cache goes only once the new paper exists. The reference from the creation moves
    // into the cache, which is why the caller gets a borrowed paper.
    format->dropPaperCache();
    format->cachedPaper = paper;
    format->cachedPaperTicket = JWTicketRetain(sub);
    format->cachedPaperGeneration = sub->generation;
    *outPaper = paper;
    return kJWNoErr;
}

JWStatus JWSetPageFormatPaper(JWPageFormat format, JWPaper paper)
{
    if (!format || !paper)
        return kJWParamErr;
    JWTicketRef t = nullptr;
    JWStatus st = JWPaperCreateJWTicketRef(paper, &t);
    // Success without a ticket is reported as an invalid ticket.
    if (st != kJWNoErr || !t)
        return st != kJWNoErr ? st : kJWInvalidTicketErr;
    st = JWTicketSetTicket(format->ticket, t, 0);
    JWTicketRelease(t);
    if (st != kJWNoErr)
        return st;
    // The computation calls JWGetPageFormatPaper, which sees the new sub-ticket and refreshes the
    // cached paper, so nothing has to be dropped here.
    return JWPageFormatComputeAdjustedRectsWithPrinter(format, nullptr);
}

JWStatus JWPageFormatComputeAdjustedRectsWithPrinter(JWPageFormat format, JWPrinter printer)
{
    if (!format)
        return kJWParamErr;
    JWPaper paper = nullptr;
    JWGetPageFormatPaper(format, &paper); // makes sure a usable paper ticket is there
    // Fetched after the call above, which may have put in another paper ticket.
    JWTicketRef paperTicket = paperTicketOf(format);
    Sheet sheet;
    if (!sheetFromPaperTicket(paperTicket, &sheet))
        return kJWInvalidTicketErr;
    // The printer's margins belong to the unturned sheet, so they have to be applied before the
    // turn.
    applyPrinterMargins(printer, paperTicket, &sheet);
    const Sheet o = turned(sheet, orientationOf(format));
    const double s = scaleOf(format) / 100.0;
    // Letter in portrait with 18 point margins at 50 % has s = 0.5: the page is {0, 0, 756 / 0.5,
    // 576 / 0.5} = {0, 0, 1512, 1152} and the paper {-36, -36, 1548, 1188}. A smaller scale gives
    // larger rectangles, since more content fits on the sheet.
    const JWRect page{0, 0, (o.height - o.top - o.bottom) / s, (o.width - o.left - o.right) / s};
    const JWRect paperRect{-o.top / s, -o.left / s, (o.height - o.top) / s, (o.width - o.left) / s};
    JWStatus st = JWTicketSetJWRect(format->ticket, kJWPageFormatAdjustedPageRectKey, page, false);
    if (st == kJWNoErr)
        st = JWTicketSetJWRect(format->ticket, kJWPageFormatAdjustedPaperRectKey, paperRect, false);
    return st;
}

JWStatus JWPageFormatGetAdjustedPageRect(JWPageFormat format, JWRect *outRect)
{
    return adjustedRect(format, kJWPageFormatAdjustedPageRectKey, outRect);
}

JWStatus JWPageFormatGetAdjustedPaperRect(JWPageFormat format, JWRect *outRect)
{
    return adjustedRect(format, kJWPageFormatAdjustedPaperRectKey, outRect);
}

QString JWPageFormatGetFormattingPrinter(JWPageFormat format)
{
    if (!format)
        return {};
    const QString id = JWTicketGetRZString(format->ticket, 0, 0, kJWPageFormatFormattingPrinterKey);
    // Turns a null string into an empty, non-null one.
    return id.isNull() ? QString(QLatin1String("")) : id;
}

JWStatus JWPageFormatSetFormattingPrinter(JWPageFormat format, const QString &printerID)
{
    if (!format)
        return kJWParamErr;
    // Only records the identifier; the rectangles keep their margins until they are computed again
    // with that printer.
    return JWTicketSetRZString(format->ticket, kClientID, kJWPageFormatFormattingPrinterKey, printerID, false);
}
