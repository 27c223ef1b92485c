// Display lists over QPicture: each recording context records one picture, handed to its list
// when the context ends; replay plays the pictures in order under the target's base transform.
#include "DVDisplayList.h"

#include "DVContext.h"
#include "DVPrivate_p.h"

DVDisplayListRef DVDisplayListCreate(const QVariantMap &)
{
    return new DVOpaqueDisplayList;
}

DVDisplayListRef DVDisplayListRetain(DVDisplayListRef list)
{
    if (list)
        list->refs.fetch_add(1, std::memory_order_relaxed);
    return list;
}

void DVDisplayListRelease(DVDisplayListRef list)
{
    if (list && list->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete list;
}

void DVDisplayListReset(DVDisplayListRef list)
{
    if (list)
        list->segments.clear();
}

bool DVDisplayListIsEmpty(DVDisplayListRef list)
{
    return !list || list->segments.empty();
}

DVContextRef DVDisplayListContextCreate(DVDisplayListRef list)
{
    if (!list)
        return nullptr;
    auto *context = new DVOpaqueContext;
    context->type = kDVContextTypeDisplayList;
    context->list = DVDisplayListRetain(list);
    context->picture = std::make_shared<QPicture>();
    // The picture records user space as it is (y up): replay maps it through the target's flip.
    context->painter = std::make_unique<QPainter>();
    if (!context->painter->begin(context->picture.get())) {
        context->picture.reset();
        DVContextRelease(context);
        return nullptr;
    }
    dv_detail::setUpPainter(*context->painter);
    return context;
}

void DVDisplayListDrawInContext(DVDisplayListRef list, DVContextRef context)
{
    if (!list || !context || !context->painter || !context->painter->isActive() || list->segments.empty())
        return;
    QPainter *p = context->painter.get();
    const QTransform toDevice = context->base * context->deviceFlip;
    if (context->type != kDVContextTypeBitmap) {
        for (const auto &picture : list->segments) {
            p->save();
            p->setWorldTransform(dv_detail::pictureDpiCompensation(*picture, *p) * toDevice);
            p->drawPicture(QPointF(0, 0), *picture);
            p->restore();
        }
        return;
    }
    // A recording may set clips of its own, which a picture replays as they were, replacing the
    // target's. Replaying into a layer the size of the target's clip keeps it inside that clip.
    p->save();
    p->resetTransform();
    const QRect deviceBounds(QPoint(0, 0), context->image.size());
    const QRegion clip = p->hasClipping() ? p->clipRegion().intersected(deviceBounds) : QRegion(deviceBounds);
    const QRect bounds = clip.boundingRect();
    if (!bounds.isEmpty()) {
        QImage layer(bounds.size(), QImage::Format_RGBA8888_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            dv_detail::setUpPainter(lp);
            const QTransform toLayer = toDevice * QTransform::fromTranslate(-bounds.left(), -bounds.top());
            for (const auto &picture : list->segments) {
                lp.save();
                lp.setWorldTransform(dv_detail::pictureDpiCompensation(*picture, lp) * toLayer);
                lp.drawPicture(QPointF(0, 0), *picture);
                lp.restore();
            }
        }
        p->drawImage(bounds.topLeft(), layer);
    }
    p->restore();
}
