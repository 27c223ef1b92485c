// Watermark drawing: lays the text out once, fits it to the band of its location and draws it
// through QPainter, turned and scaled, clipped to the imageable area.
#include "JWWatermark.h"

#include "hx/HXRTF.h"

#include <QPainter>
#include <QTextLayout>
#include <QVariantMap>
#include <algorithm>
#include <memory>
#include <vector>
#include <cmath>
#include <limits>

// Indexed by the JWWatermarkJustification value, so the order must follow that enum. Only 0 to 3
// are valid indexes, and JWWatermarkInfoFromSettings does not limit the value it reads to that
// range.
const char *const kJWWatermarkJustificationNames[4] = {
    "Align text to the left",
    "Align text to the center",
    "Align text to the right",
    "Justify text (align to the left and right)",
};

namespace {

// Layout units per point: fonts are laid out at pixel sizes of k x points so that rounding of
// pixel sizes stays below a quarter point, then drawn scaled by 1/k.
constexpr double kUnitsPerPoint = 4.0;
// The size unsized runs are laid out at before fitting.
constexpr double kLayoutPointSize = 50.0;

// Opaque on purpose: the see-through look comes from the painter's opacity, set in
// JWWatermarkDraw. It replaces only a run's missing or invalid foreground.
const QColor kDefaultColor(128, 128, 128);

// Lengths are measured along the turned text, not along the page: for the left and right
// locations, length comes from the rectangle's height and thickness from its width.
struct Band {
    QPointF anchor;      // the point the block is placed against
    double angle = 0;    // QPainter degrees (clockwise)
    double length = 0;   // room along the text's lines, points
    double thickness = 0; // room across them, points
    QSizeF room;          // the inset rectangle the turned block must stay inside
};

// Where each location puts its band inside r.
bool bandFor(uint32_t location, const QRectF &r, Band *band)
{
    // The margin is 3% of the shorter side, taken off both ends. For a 600 x 800 rectangle it is
    // 18, so room is 564 x 764 and the top band is 564 long and 160 thick.
    const double inset = 0.03 * std::min(r.width(), r.height());
    const QSizeF room(r.width() - 2 * inset, r.height() - 2 * inset);
    switch (location) {
    case kJWWatermarkLocationTop:
        *band = {QPointF(r.center().x(), r.top() + inset), 0, r.width() - 2 * inset, 0.2 * r.height(), room};
        return true;
    case kJWWatermarkLocationBottom:
        *band = {QPointF(r.center().x(), r.bottom() - inset), 0, r.width() - 2 * inset, 0.2 * r.height(), room};
        return true;
    case kJWWatermarkLocationLeft:
        *band = {QPointF(r.left() + inset, r.center().y()), -90, r.height() - 2 * inset, 0.2 * r.width(), room};
        return true;
    case kJWWatermarkLocationRight:
        *band = {QPointF(r.right() - inset, r.center().y()), 90, r.height() - 2 * inset, 0.2 * r.width(), room};
        return true;
    case kJWWatermarkLocationCenter: {
        // The band follows the diagonal. For 600 x 800 the diagonal is 1000, giving a length of
        // 800, a thickness of 300 and an angle of about -53 degrees; the minus sign makes the text
        // rise to the right, since QPainter turns clockwise with y growing downwards.
        const double diagonal = std::hypot(r.width(), r.height());
        const double angle = -std::atan2(r.height(), r.width()) * 180.0 / M_PI;
        *band = {r.center(), angle, 0.8 * diagonal, 0.5 * std::min(r.width(), r.height()), room};
        return true;
    }
    default:
        return false;
    }
}

// The centre of a block of the given thickness placed in its band: against the edge for the edge
// locations, on the centre for the centre location.
QPointF blockCenter(uint32_t location, const Band &band, double thickness)
{
    // The text is later drawn centred on the origin, so an edge location moves the centre half a
    // thickness inwards from the anchor, which puts the block's outer side on the inset edge.
    switch (location) {
    case kJWWatermarkLocationTop:
        return band.anchor + QPointF(0, thickness / 2);
    case kJWWatermarkLocationBottom:
        return band.anchor - QPointF(0, thickness / 2);
    case kJWWatermarkLocationLeft:
        return band.anchor + QPointF(thickness / 2, 0);
    case kJWWatermarkLocationRight:
        return band.anchor - QPointF(thickness / 2, 0);
    default:
        return band.anchor;
    }
}

// The largest factor at which a w x h block, turned by angle (degrees), still fits room: a long
// text across the page's diagonal would otherwise run past its corners.
double turnedFit(double w, double h, double angle, const QSizeF &room)
{
    // Works on the upright box around the turned block. A 400 x 100 block at 90 degrees is 100
    // across and 400 down, so in a room of 564 x 764 the factor is min(5.64, 1.91) = 1.91.
    const double rad = angle * M_PI / 180.0;
    const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
    const double across = w * c + h * s, down = w * s + h * c;
    // Infinity means no limit: the caller takes the minimum with the band's own fit, which then
    // stands. The negated comparisons catch NaN as well.
    if (!(across > 0) || !(down > 0) || room.isEmpty())
        return std::numeric_limits<double>::infinity();
    return std::min(room.width() / across, room.height() / down);
}

// The formats keep the fonts as first built, without justification spacing, so layOut can run
// again on the same line without spacing adding up. The unique_ptr makes a line movable but not
// copyable.
struct Line {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    std::unique_ptr<QTextLayout> layout;
    double width = 0;  // layout units
    double height = 0; // layout units
};

// Clears *sized when the attributes carry no point size and never sets it, so a single unsized run
// makes the whole text count as unsized. The caller starts the flag at true.
QFont fontFor(const HXTextAttributes &a, bool *sized)
{
    QFont f = a.font(QFont(QStringLiteral("DejaVu Sans")));
    const double points = a.pointSize > 0 ? a.pointSize : kLayoutPointSize;
    if (!(a.pointSize > 0))
        *sized = false;
    // Pixel sizes are whole numbers and must be above zero. The default 50 points become 200
    // pixels; 10.1 points become 40, which is drawn as 10.
    f.setPixelSize(std::max(1, int(std::lround(points * kUnitsPerPoint))));
    return f;
}

// Builds or rebuilds the line's layout and measures it in layout units. A spacing of 0 leaves the
// font's own spacing alone; any other value replaces it in the base font and in every run, because
// a run's font overrides the base.
void layOut(Line &line, const QFont &base, double wordSpacing, double letterSpacing)
{
    QList<QTextLayout::FormatRange> formats = line.formats;
    QFont b = base;
    for (QTextLayout::FormatRange &fr : formats) {
        QFont f = fr.format.font();
        if (wordSpacing != 0)
            f.setWordSpacing(wordSpacing);
        if (letterSpacing != 0)
            f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
        fr.format.setFont(f);
    }
    if (wordSpacing != 0)
        b.setWordSpacing(wordSpacing);
    if (letterSpacing != 0)
        b.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    line.layout = std::make_unique<QTextLayout>(line.text, b);
    line.layout->setFormats(formats);
    // No wrapping and a huge line width keep the text on one line, so naturalTextWidth gives its
    // full unbroken width.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    line.layout->setTextOption(option);
    line.layout->beginLayout();
    QTextLine tl = line.layout->createLine();
    if (tl.isValid())
        tl.setLineWidth(1e7);
    line.layout->endLayout();
    line.width = tl.isValid() ? tl.naturalTextWidth() : 0;
    // The base font's height is the minimum, so an empty line between others still takes up its
    // space.
    const QFontMetricsF fm(b);
    line.height = tl.isValid() ? std::max(tl.height(), fm.height()) : fm.height();
    if (tl.isValid())
        tl.setPosition(QPointF(0, 0));
}

// The text's lines laid out, and the factor from layout size to the size drawn.
struct TextPlan {
    std::vector<Line> lines;
    QFont base;
    double factor = 0;
    double total = 0;     // layout units
    double heightPt = 0;  // at factor 1
    double bandUnits = 0; // the band's length in layout units
};

// Measures every line at layout size, derives one common factor from the widest line and the total
// height, then spreads the lines if the justification is full. False means there is nothing to
// draw and leaves *plan untouched. Drawing and JWWatermarkTextPointSize both rely on it, so the
// reported size matches the drawn one.
bool planText(const Band &band, const JWWatermarkInfo &info, double angle, TextPlan *plan)
{
    // Split into lines; each keeps its own runs.
    const QString &all = info.text.string();
    std::vector<Line> lines;
    bool sized = true;
    QFont base;
    int start = 0;
    // Runs one step past the last character so that the final line is closed without a separator.
    // "A\nB" closes lines at i = 1 and i = 3.
    for (int i = 0; i <= all.size(); ++i) {
        const bool end = i == all.size();
        if (!end && all.at(i) != QLatin1Char('\n') && all.at(i) != QChar(0x2029) && all.at(i) != QChar(0x2028))
            continue;
        Line line;
        const HXAttributedString part = info.text.mid(start, i - start);
        line.text = part.string();
        for (const HXAttributeRun &run : part.runs()) {
            QTextLayout::FormatRange fr;
            fr.start = run.start;
            fr.length = run.length;
            fr.format.setFont(fontFor(run.attributes, &sized));
            fr.format.setForeground(run.attributes.foreground.isValid() ? run.attributes.foreground : kDefaultColor);
            line.formats.append(fr);
        }
        if (line.formats.isEmpty())
            base = fontFor(HXTextAttributes{}, &sized);
        else
            base = line.formats.first().format.font();
        lines.push_back(std::move(line));
        start = i + 1;
    }
    // Trailing empty lines add nothing to see.
    while (!lines.empty() && lines.back().text.trimmed().isEmpty())
        lines.pop_back();
    if (lines.empty())
        return false;

    QFont lineBase = base;
    double widest = 0, total = 0;
    for (Line &line : lines) {
        lineBase = line.formats.isEmpty() ? base : line.formats.first().format.font();
        layOut(line, lineBase, 0, 0);
        widest = std::max(widest, line.width);
        total += line.height;
    }
    if (!(widest > 0) || !(total > 0))
        return false;

    // One factor serves all lines, so their relative sizes are kept. Text 200 points wide and 60
    // high in a 564 x 160 band gives fit = min(2.82, 2.67) = 2.67.
    const double widthPt = widest / kUnitsPerPoint, heightPt = total / kUnitsPerPoint;
    const double fit = std::min(band.length / widthPt, band.thickness / heightPt);
    const double scale = info.scale > 0 && std::isfinite(info.scale) ? info.scale : 1.0;
    // Sized text starts from its own size, unsized text from the fitted size. The limits below
    // only shrink, so a scale of 2 on unsized text changes nothing, while 0.5 halves it.
    double factor = sized ? scale : fit * scale;
    factor = std::min(factor, fit); // the watermark stays inside its band
    factor = std::min(factor, turnedFit(widthPt, heightPt, angle, band.room)); // and inside the page
    // Dividing by the factor undoes the scaling applied when drawing, so this compares directly
    // with line widths: 564 points at factor 2.67 are about 846 units.
    const double bandUnits = band.length / factor * kUnitsPerPoint;

    if (info.justification == kJWWatermarkJustifyFull) {
        for (Line &line : lines) {
            // A line of 800 units in a band of 846 has 46 to spare: two spaces get 23 each, while
            // a five-letter word without spaces gets 11.5 per letter gap. Spacing changes widths
            // only, so the total height computed above still holds.
            const double extra = bandUnits - line.width;
            if (extra <= 0.5)
                continue;
            const int gaps = int(line.text.trimmed().count(QLatin1Char(' ')));
            const QFont lb = line.formats.isEmpty() ? base : line.formats.first().format.font();
            if (gaps > 0)
                layOut(line, lb, extra / gaps, 0);
            else if (line.text.size() > 1)
                layOut(line, lb, 0, extra / (line.text.size() - 1));
        }
    }
    plan->lines = std::move(lines);
    plan->base = base;
    plan->factor = factor;
    plan->total = total;
    plan->heightPt = heightPt;
    plan->bandUnits = bandUnits;
    return true;
}

// Changes the painter's transform and does not undo it; JWWatermarkDraw saves and restores around
// the call. Text that yields no plan is not an error.
JWStatus drawText(QPainter *p, const Band &band, const JWWatermarkInfo &info, double angle)
{
    TextPlan plan;
    if (!planText(band, info, angle, &plan))
        return kJWNoErr;
    std::vector<Line> &lines = plan.lines;
    const double factor = plan.factor, total = plan.total, heightPt = plan.heightPt, bandUnits = plan.bandUnits;

    const double blockThickness = heightPt * factor;
    // The order matters: the move is in page points, so it must precede the scaling, and turning
    // after it pivots the text about the block's centre. From here on, coordinates are layout
    // units.
    p->translate(blockCenter(info.location, band, blockThickness));
    p->rotate(angle);
    p->scale(factor / kUnitsPerPoint, factor / kUnitsPerPoint);
    double y = -total / 2;
    for (Line &line : lines) {
        double x;
        switch (info.justification) {
        case kJWWatermarkJustifyLeft:
        case kJWWatermarkJustifyFull:
            x = -bandUnits / 2;
            break;
        case kJWWatermarkJustifyRight:
            x = bandUnits / 2 - line.width;
            break;
        default:
            x = -line.width / 2;
            break;
        }
        line.layout->draw(p, QPointF(x, y));
        y += line.height;
    }
    return kJWNoErr;
}

// Sizes the image from its pixel dimensions, one pixel counting as one point before fitting. Full
// justification has no meaning for an image and centres it. The transform is left changed, as in
// drawText.
JWStatus drawImage(QPainter *p, const Band &band, const JWWatermarkInfo &info, double angle)
{
    const double iw = info.image.width(), ih = info.image.height();
    if (!(iw > 0) || !(ih > 0))
        return kJWNoErr;
    const double fit = std::min(band.length / iw, band.thickness / ih);
    const double scale = info.scale > 0 && std::isfinite(info.scale) ? info.scale : 1.0;
    // A scale above 1 has no effect. A 1000 x 500 image in a 564 x 160 band has a fit of 0.32 and
    // is drawn at 320 x 160.
    const double factor = std::min(fit * scale, fit);
    const double w = iw * factor, h = ih * factor;
    p->translate(blockCenter(info.location, band, h));
    p->rotate(angle);
    double x = -w / 2;
    if (info.justification == kJWWatermarkJustifyLeft)
        x = -band.length / 2;
    else if (info.justification == kJWWatermarkJustifyRight)
        x = band.length / 2 - w;
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->drawImage(QRectF(x, -h / 2, w, h), info.image);
    return kJWNoErr;
}

} // namespace

// Checks that there is something to draw before touching the painter, then does all changes
// between save and restore. A non-null image wins over the text.
JWStatus JWWatermarkDraw(QPainter *painter, const QRectF &imageableRect, const JWWatermarkInfo &info)
{
    if (!painter || !painter->isActive() || !imageableRect.isValid() || imageableRect.isEmpty())
        return kJWParamErr;
    Band band;
    if (!bandFor(info.location, imageableRect, &band))
        return kJWNoErr;
    if (info.image.isNull() && info.text.string().trimmed().isEmpty())
        return kJWNoErr;
    if (!(band.length > 0) || !(band.thickness > 0))
        return kJWNoErr;
    // The caller's angle is counter-clockwise and QPainter's is clockwise, hence the minus: 45
    // becomes -45. The band's own angle is already in QPainter's sense.
    const double angle = std::isfinite(info.angleDegrees) ? -info.angleDegrees : band.angle;
    const double opacity = std::isfinite(info.opacity) ? std::clamp(info.opacity, 0.0, 1.0) : 0.35;

    painter->save();
    // Set before any turning, so the clip stays upright on the page; intersecting keeps a clip the
    // caller already had.
    painter->setClipRect(imageableRect, Qt::IntersectClip);
    // Multiplies with the caller's opacity instead of replacing it: 0.5 with the default 0.35
    // gives 0.175.
    painter->setOpacity(painter->opacity() * opacity);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const JWStatus st = info.image.isNull() ? drawText(painter, band, info, angle)
                                            : drawImage(painter, band, info, angle);
    painter->restore();
    return st;
}

double JWWatermarkTextPointSize(const QRectF &imageableRect, const JWWatermarkInfo &info)
{
    Band band;
    if (!imageableRect.isValid() || imageableRect.isEmpty() || !bandFor(info.location, imageableRect, &band)
        || info.text.string().trimmed().isEmpty() || !(band.length > 0) || !(band.thickness > 0))
        return 0;
    const double angle = std::isfinite(info.angleDegrees) ? -info.angleDegrees : band.angle;
    TextPlan plan;
    if (!planText(band, info, angle, &plan))
        return 0;
    const HXTextAttributes first = info.text.attributesAt(0);
    return (first.pointSize > 0 ? first.pointSize : kLayoutPointSize) * plan.factor;
}

// Missing or unsuitable entries keep the defaults of JWWatermarkInfo, so settings without a
// location draw nothing.
JWWatermarkInfo JWWatermarkInfoFromSettings(const QVariantMap &settings)
{
    JWWatermarkInfo info;
    const QVariant loc = settings.value(QStringLiteral("com.zelto.print.watermark.location"));
    // A string variant also converts to a number, so it is ruled out by type and not by
    // canConvert.
    if (loc.canConvert<qlonglong>() && loc.metaType().id() != QMetaType::QString)
        info.location = uint32_t(loc.toLongLong());
    const QVariant just = settings.value(QStringLiteral("com.zelto.print.watermark.justification"));
    if (just.isValid() && just.metaType().id() != QMetaType::QString)
        info.justification = int32_t(just.toLongLong());
    const QVariant text = settings.value(QStringLiteral("com.zelto.print.watermark.text"));
    // Only a byte array is read as RTF; a plain string leaves the text empty.
    if (text.metaType().id() == QMetaType::QByteArray)
        info.text = HXRTF::read(text.toByteArray());
    return info;
}
