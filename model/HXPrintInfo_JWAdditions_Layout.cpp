// Orientation and scale of the page format, and the layout options: pages per sheet, their
// direction and borders, booklets and mirrored printing.
#include "HXPrintInfo_JWAdditions_p.h"
#include "JWPrintInfoKeys.h"
#include "JWPrintInfoTypes.h"

#include "platform/hx/HXNotificationCenter.h"

#include <cmath>

using namespace JWPrintInfoStore;

namespace {

// Shared tail of the orientation and scale setters, called once the page format holds the new
// value. The general notice goes first and names no sender, the page-format notice names this
// print info, and the settings notice closes the round.
void postPageChanged(HXPrintInfo &info, bool pageFormatChanged)
{
    auto &center = HXNotificationCenter::defaultCenter();
    center.postNotification(kHXPrintInfoDidChangeNotification, nullptr);
    if (pageFormatChanged)
        center.postNotification(kJWPageFormatInfoChangedNotification, &info);
    info.sendJWPrintSettingsChangedNotification();
}

} // namespace

// ---- Orientation and scale ---------------------------------------------------------------------

uint16_t HXPrintInfo::paperOrientation() const
{
    uint16_t orientation = kJWPortrait;
    if (JWGetOrientation(JWPageFormat(), &orientation) != kJWNoErr)
        return kJWPortrait;
    return orientation;
}

void HXPrintInfo::setPaperOrientation(uint16_t orientation)
{
    if (orientation == paperOrientation())
        return;
    if (JWSetOrientation(JWPageFormat(), orientation, false) != kJWNoErr)
        return; // not one of the four orientations: nothing changed
    // The format has accepted the orientation by now; the toolkit's own values must follow it
    // before observers are told, or they would lay out with the old ones.
    updateFromJWPageFormat();
    sendDidChangeValueForKey(QStringLiteral("paperOrientation"));
    // The orientation lives in the page format and under two settings keys. Write all three
    // together, ahead of the notifications below, so that whoever reads any of them then gets the
    // same answer.
    setValueInPrintSettings(integerValue(orientation), kJWPresetOrientationKey);
    setValueInPrintSettings(integerValue(orientation), kJWPageFormatOrientationKey);
    postPageChanged(*this, true);
}

double HXPrintInfo::paperScaling() const
{
    double scale = 100.0;
    if (JWGetScale(JWPageFormat(), &scale) != kJWNoErr)
        scale = 100.0;
    // Only the reading is rounded, the page format keeps what it was given: 72.5 reads as 73, 72.4
    // as 72.
    return std::round(scale); // halves away from zero
}

void HXPrintInfo::setPaperScaling(double percent)
{
    // The comparison is with the rounded reading, so only a whole percentage can match; a
    // fractional one goes on to the page format each time.
    if (percent == paperScaling())
        return;
    if (JWSetScale(JWPageFormat(), percent, false) != kJWNoErr)
        return; // not a positive finite scale: nothing changed
    // Brings the toolkit's scaling factor to percent / 100 as well.
    updateFromJWPageFormat();
    sendDidChangeValueForKey(QStringLiteral("paperScaling"));
    // With false the page-format notification is left out for a scale change; the other two still
    // go out.
    postPageChanged(*this, false);
}

// ---- Pages per sheet ---------------------------------------------------------------------------

bool HXPrintInfo::nUpEnabled() const
{
    // Judged by rows and columns alone, not by the stored layout flag, which setNUpRowsColumns()
    // also raises for a single page with a border.
    return numNUpRows() > 1 || numNUpColumns() >= 2;
}

QList<int64_t> HXPrintInfo::nUpRowsColumns() const
{
    return {numNUpRows(), numNUpColumns()};
}

void HXPrintInfo::setNUpRowsColumns(const QList<int64_t> &rowsColumns)
{
    // Missing entries count as 1: an empty list means one page per sheet, and {2} means two rows
    // of one column.
    const int64_t rows = rowsColumns.value(0, 1);
    const int64_t columns = rowsColumns.value(1, 1);
    setNumNUpRows(rows);
    setNumNUpColumns(columns);
    // The flag is off only for one page without a border. 1 by 2 turns it on, and so does 1 by 1
    // with a border, as the border type stored at this moment decides.
    const bool nUp = !(rows == 1 && columns == 1 && pageBorderType() == kJWBorderNone);
    setValueInPrintSettings(nUp, kJWLayoutNUpKey);
    sendDidChangeValueForKey(QStringLiteral("nUpRowsColumns"));
}

int64_t HXPrintInfo::numNUpRows() const
{
    return integerSetting(*this, kJWLayoutRowsKey).value_or(1);
}

void HXPrintInfo::setNumNUpRows(int64_t rows)
{
    setPlainIntegerOption(*this, numNUpRows(), rows, kJWLayoutRowsKey, QStringLiteral("numNUpRows"));
}

int64_t HXPrintInfo::numNUpColumns() const
{
    return integerSetting(*this, kJWLayoutColumnsKey).value_or(1);
}

void HXPrintInfo::setNumNUpColumns(int64_t columns)
{
    setPlainIntegerOption(*this, numNUpColumns(), columns, kJWLayoutColumnsKey, QStringLiteral("numNUpColumns"));
}

uint16_t HXPrintInfo::nUpLayoutDirection() const
{
    const auto v = integerSetting(*this, kJWLayoutDirectionKey);
    // Only the low 16 bits of the stored number count: 65538 would read as 2. Without a setting,
    // pages run left to right, then top to bottom.
    return v ? uint16_t(uint32_t(*v)) : uint16_t(kJWLayoutLeftRightTopBottom);
}

void HXPrintInfo::setNUpLayoutDirection(uint16_t direction)
{
    setPlainIntegerOption(*this, nUpLayoutDirection(), direction, kJWLayoutDirectionKey,
                          QStringLiteral("nUpLayoutDirection"));
}

uint16_t HXPrintInfo::pageBorderType() const
{
    const auto v = integerSetting(*this, kJWBorderTypeKey);
    return v ? uint16_t(uint32_t(*v)) : uint16_t(kJWBorderNone);
}

void HXPrintInfo::setPageBorderType(uint16_t borderType)
{
    if (borderType == pageBorderType())
        return;
    // The on/off flag is derived from the type, so both keys have to be written together; any type
    // other than none switches the border on.
    setValueInPrintSettings(borderType != kJWBorderNone, kJWBorderKey);
    setValueInPrintSettings(integerValue(borderType), kJWBorderTypeKey);
    sendDidChangeValueForKey(QStringLiteral("pageBorderType"));
}

// ---- Booklets and mirroring --------------------------------------------------------------------

int32_t HXPrintInfo::bookletStyle() const
{
    const auto v = integerSetting(*this, kJWBookletTypeKey);
    return v ? int32_t(*v) : int32_t(kJWBookletOff);
}

// A booklet is two pages side by side on a sheet printed on both sides, bound on the short edge;
// leaving booklets returns to one page per sheet and the printer's two-sided default.
void HXPrintInfo::setBookletStyle(int32_t style)
{
    if (style == bookletStyle())
        return;
    // Goes in as an unsigned number and is narrowed back by bookletStyle(): -1 is stored as
    // 4294967295 and reads as -1 again, which keeps the comparison above valid.
    setValueInPrintSettings(integerValue(uint32_t(style)), kJWBookletTypeKey);
    // Binding asks for a style of at least 1, while the branch below takes any style except off. A
    // new style value has to be checked against both tests.
    setValueInPrintSettings(style >= 1, kJWBookletBindingKey);
    if (style != kJWBookletOff) {
        // One row of two columns replaces whatever pages-per-sheet choice stood before; that
        // choice is not kept for the way back.
        setNUpRowsColumns({1, 2});
        setDuplexMode(kJWDuplexTumble);
    } else {
        setNUpRowsColumns({1, 1});
        setDuplexMode(defaultDuplexMode());
    }
    // Announced last, when layout and two-sided mode already fit the new style.
    sendDidChangeValueForKey(QStringLiteral("bookletStyle"));
}

bool HXPrintInfo::flipHorizontal() const
{
    return trueTextSetting(*this, kJWMirrorKey);
}

void HXPrintInfo::setFlipHorizontal(bool flip)
{
    const bool current = flipHorizontal();
    if (flip == current)
        return;
    const auto text = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    // The approval gets the same text that the setting would hold. After a refusal the old value
    // is written again and still announced, so a control that already shows the new state can
    // return to the old one.
    const bool approved = approvePrinterOption(kJWMirrorPrintOption, text(flip));
    setValueInPrintSettings(text(approved ? flip : current), kJWMirrorKey);
    sendDidChangeValueForKey(QStringLiteral("flipHorizontal"));
}
