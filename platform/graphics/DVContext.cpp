// The drawing state and calls shared by every kind of context, over QPainter.
#include "DVContext.h"

#include "DVColorSpace.h"
#include "DVDisplayList.h"
#include "DVImage.h"
#include "DVPrivate_p.h"

#include <cmath>

namespace dv_detail {

void setUpPainter(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

// The drawing calls in this file get their painter here. The CTM functions change only state.ctm,
// so the painter's matrix is rebuilt from it each time.
QPainter *preparedPainter(DVContextRef context)
{
    if (!context || !context->painter || !context->painter->isActive())
        return nullptr;
    QPainter *p = context->painter.get();
    // The left factor applies first: the CTM, then the flip. On a bitmap 100 high with the CTM
    // translated by (10, 20), the origin goes to (10, 20) and then to (10, 80).
    p->setWorldTransform(context->state.ctm * context->deviceFlip);
    return p;
}

QTransform pictureDpiCompensation(const QPicture &picture, const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    if (!device)
        return {};
    // Replay scales by device over picture resolution and this is the inverse: a picture at 96 on
    // a device at 72 shrinks by 0.75, and 96 / 72 = 1.333 cancels it.
    const double sx = double(picture.logicalDpiX()) / double(device->logicalDpiX());
    const double sy = double(picture.logicalDpiY()) / double(device->logicalDpiY());
    return QTransform::fromScale(sx, sy);
}

} // namespace dv_detail

using dv_detail::preparedPainter;

namespace {

QColor colorOf(DVFloat r, DVFloat g, DVFloat b, DVFloat a)
{
    // NaN and infinities become 0, so an infinite alpha means transparent; 1.5 becomes 1 and -0.2
    // becomes 0.
    auto clamp = [](DVFloat v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(float(clamp(r)), float(clamp(g)), float(clamp(b)), float(clamp(a)));
}

// Sets up the painter for a fill with the current fill colour.
QPainter *fillPainter(DVContextRef context)
{
    QPainter *p = preparedPainter(context);
    if (p) {
        p->setPen(Qt::NoPen);
        p->setBrush(context->state.fill);
    }
    return p;
}

QPainter *strokePainter(DVContextRef context, double width)
{
    QPainter *p = preparedPainter(context);
    if (p) {
        QPen pen(context->state.stroke);
        pen.setWidthF(width);
        pen.setJoinStyle(Qt::MiterJoin);
        // The width is in user units and follows the CTM: width 1 under a scale of 2 covers 2
        // device units.
        pen.setCosmetic(false);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
    }
    return p;
}

} // namespace

DVContextRef DVContextRetain(DVContextRef context)
{
    if (context)
        context->refs.fetch_add(1, std::memory_order_relaxed);
    return context;
}

void DVContextRelease(DVContextRef context)
{
    if (!context || context->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Ending comes first: it completes the recording in picture, and the painter must be finished
    // before delete, which destroys image ahead of painter.
    if (context->painter && context->painter->isActive())
        context->painter->end();
    // Segments keep the order in which contexts are released, not created. A recording context
    // whose painter failed to begin has its picture reset first, so it adds nothing.
    if (context->type == kDVContextTypeDisplayList && context->list && context->picture)
        context->list->segments.push_back(context->picture);
    // Runs after the painter has ended but while list and space are still held.
    if (context->finish)
        context->finish(context);
    DVDisplayListRelease(context->list);
    DVColorSpaceRelease(context->space);
    delete context;
}

DVContextType DVContextGetType(DVContextRef context)
{
    return context ? context->type : kDVContextTypeUnknown;
}

void DVContextSaveGState(DVContextRef context)
{
    if (!context)
        return;
    // Two stacks move together: saved holds the CTM, colours and line width, while the clip lives
    // only in the painter's own stack.
    context->saved.push_back(context->state);
    if (context->painter && context->painter->isActive())
        context->painter->save();
}

void DVContextRestoreGState(DVContextRef context)
{
    if (!context || context->saved.empty())
        return;
    context->state = context->saved.back();
    context->saved.pop_back();
    if (context->painter && context->painter->isActive())
        context->painter->restore();
}

void DVContextTranslateCTM(DVContextRef context, DVFloat tx, DVFloat ty)
{
    // The shift acts before the existing matrix, so after a scale of 2 a translation of 10 moves
    // drawing by 20.
    if (context)
        context->state.ctm.translate(tx, ty);
}

void DVContextScaleCTM(DVContextRef context, DVFloat sx, DVFloat sy)
{
    if (context)
        context->state.ctm.scale(sx, sy);
}

void DVContextRotateCTM(DVContextRef context, DVFloat radians)
{
    if (context)
        context->state.ctm.rotateRadians(radians);
}

void DVContextConcatCTM(DVContextRef context, const DVAffineTransform &transform)
{
    if (context)
        context->state.ctm = transform * context->state.ctm;
}

DVAffineTransform DVContextGetCTM(DVContextRef context)
{
    return context ? context->state.ctm : DVAffineTransform();
}

DVAffineTransform DVContextGetBaseCTM(DVContextRef context)
{
    return context ? context->base : DVAffineTransform();
}

void DVContextSetBaseCTM(DVContextRef context, const DVAffineTransform &transform)
{
    if (context)
        context->base = transform;
}

void DVContextClipToRect(DVContextRef context, const DVRect &rect)
{
    QPainter *p = preparedPainter(context);
    if (!p)
        return;
    // The clip is placed by the CTM in force now; later CTM changes do not move it, and further
    // calls only narrow it until a restore.
    p->setClipRect(rect.normalized(), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void DVContextSetRGBFillColor(DVContextRef context, DVFloat r, DVFloat g, DVFloat b, DVFloat alpha)
{
    if (context)
        context->state.fill = colorOf(r, g, b, alpha);
}

void DVContextSetGrayFillColor(DVContextRef context, DVFloat gray, DVFloat alpha)
{
    DVContextSetRGBFillColor(context, gray, gray, gray, alpha);
}

void DVContextSetRGBStrokeColor(DVContextRef context, DVFloat r, DVFloat g, DVFloat b, DVFloat alpha)
{
    if (context)
        context->state.stroke = colorOf(r, g, b, alpha);
}

void DVContextSetGrayStrokeColor(DVContextRef context, DVFloat gray, DVFloat alpha)
{
    DVContextSetRGBStrokeColor(context, gray, gray, gray, alpha);
}

void DVContextSetLineWidth(DVContextRef context, DVFloat width)
{
    if (context && std::isfinite(width) && width >= 0)
        context->state.lineWidth = width;
}

void DVContextFillRect(DVContextRef context, const DVRect &rect)
{
    if (QPainter *p = fillPainter(context))
        p->drawRect(rect.normalized());
}

void DVContextClearRect(DVContextRef context, const DVRect &rect)
{
    QPainter *p = preparedPainter(context);
    if (!p)
        return;
    const auto mode = p->compositionMode();
    // Painting transparent in the normal mode would change nothing, so Clear mode erases the
    // pixels. Recording contexts take the other branch and get white, as PDF pages do.
    if (context->type == kDVContextTypeBitmap) {
        p->setCompositionMode(QPainter::CompositionMode_Clear);
        p->fillRect(rect.normalized(), Qt::transparent);
    } else {
        p->fillRect(rect.normalized(), Qt::white);
    }
    p->setCompositionMode(mode);
}

void DVContextStrokeRect(DVContextRef context, const DVRect &rect)
{
    if (context)
        DVContextStrokeRectWithWidth(context, rect, context->state.lineWidth);
}

void DVContextStrokeRectWithWidth(DVContextRef context, const DVRect &rect, DVFloat width)
{
    // The negated test refuses NaN along with zero and negatives, so a stored line width of 0
    // strokes nothing.
    if (!(width > 0) || !std::isfinite(width))
        return;
    if (QPainter *p = strokePainter(context, width))
        p->drawRect(rect.normalized());
}

void DVContextFillEllipseInRect(DVContextRef context, const DVRect &rect)
{
    if (QPainter *p = fillPainter(context))
        p->drawEllipse(rect.normalized());
}

void DVContextDrawImage(DVContextRef context, const DVRect &rect, DVImageRef image)
{
    const QImage pixels = DVImageGetQImage(image);
    QPainter *p = preparedPainter(context);
    if (!p || pixels.isNull())
        return;
    const QRectF r = rect.normalized();
    p->save();
    // Images are stored top row first; user space has y growing upwards.
    p->translate(r.left(), r.bottom());
    // For a rect at (10, 20) sized 30 by 40, bottom() is 60, the upper edge when y grows upwards.
    // After this flip the image's first row starts at y 60 and its last ends at 20.
    p->scale(1, -1);
    p->drawImage(QRectF(0, 0, r.width(), r.height()), pixels);
    p->restore();
}

QPainter *DVContextGetPainter(DVContextRef context)
{
    QPainter *p = preparedPainter(context);
    // Pen and brush are set from the state, not tied to it: changes made through the painter leave
    // the state alone, and the next drawing call here sets the transform afresh.
    if (p) {
        QPen pen(context->state.stroke);
        pen.setWidthF(context->state.lineWidth);
        p->setPen(pen);
        p->setBrush(context->state.fill);
    }
    return p;
}
