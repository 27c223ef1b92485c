// The graphics library: bitmap formats, the state stack, clipping, and display lists replayed
// under the base transform, read back pixel by pixel.
#include "platform/graphics/DVBitmapContext.h"
#include "platform/graphics/DVColorSpace.h"
#include "platform/graphics/DVContext.h"
#include "platform/graphics/DVDisplayList.h"
#include "platform/graphics/DVImage.h"
#include "support/TestApp.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Bitmap {
    DVContextHolder ctx;
    Bitmap(size_t w, size_t h, bool grey = false, uint32_t info = kDVImageAlphaPremultipliedLast)
    {
        DVColorSpaceHolder space(grey ? DVColorSpaceCreateDeviceGray() : DVColorSpaceCreateDeviceRGB());
        ctx.reset(DVBitmapContextCreate(nullptr, w, h, 8, w * 4, space.get(), info));
    }
    QImage image() const
    {
        DVImageHolder img(DVBitmapContextCreateImage(ctx.get()));
        return DVImageGetQImage(img.get());
    }
};

// The colour at user-space point (x, y) of a bitmap (y up, pixel centres).
QColor at(const QImage &image, int x, int yUp)
{
    return image.pixelColor(x, image.height() - 1 - yUp);
}

void fill(DVContextRef ctx, const QRectF &r, QColor c)
{
    DVContextSetRGBFillColor(ctx, c.redF(), c.greenF(), c.blueF(), 1);
    DVContextFillRect(ctx, r);
}

} // namespace

TEST(DVBitmapContext, RefusesWhatItCannotHold)
{
    fendrel::test::ensureApp();
    DVColorSpaceHolder rgb(DVColorSpaceCreateDeviceRGB());
    DVColorSpaceHolder grey(DVColorSpaceCreateDeviceGray());
    struct Case {
        const char *what;
        size_t w, h, bpc, bpr;
        DVColorSpaceRef space;
        uint32_t info;
    };
    const Case cases[] = {
        {"zero width", 0, 10, 8, 0, rgb.get(), kDVImageAlphaPremultipliedLast},
        {"zero height", 10, 0, 8, 40, rgb.get(), kDVImageAlphaPremultipliedLast},
        {"16 bits", 10, 10, 16, 80, rgb.get(), kDVImageAlphaPremultipliedLast},
        {"row too short", 10, 10, 8, 39, rgb.get(), kDVImageAlphaPremultipliedLast},
        {"no colour space", 10, 10, 8, 40, nullptr, kDVImageAlphaPremultipliedLast},
        {"alpha first", 10, 10, 8, 40, rgb.get(), kDVImageAlphaPremultipliedFirst},
        {"huge", 1u << 20, 1u << 20, 8, 4u << 20, rgb.get(), kDVImageAlphaPremultipliedLast},
    };
    for (const Case &c : cases) {
        DVContextHolder ctx(DVBitmapContextCreate(nullptr, c.w, c.h, c.bpc, c.bpr, c.space, c.info));
        EXPECT_FALSE(ctx) << c.what;
    }
    EXPECT_EQ(DVBitmapContextCreateImage(nullptr), nullptr);
}

TEST(DVBitmapContext, DrawsInUserSpaceWithYUpAndIntoCallersBuffer)
{
    fendrel::test::ensureApp();
    std::vector<uchar> buffer(8 * 4 * 4, 0);
    DVColorSpaceHolder rgb(DVColorSpaceCreateDeviceRGB());
    DVContextHolder ctx(DVBitmapContextCreate(buffer.data(), 8, 4, 8, 32, rgb.get(), kDVImageAlphaPremultipliedLast));
    ASSERT_TRUE(ctx);
    // The bottom row in user space is the last row of the buffer.
    fill(ctx.get(), QRectF(0, 0, 8, 1), Qt::red);
    const uchar *last = buffer.data() + 3 * 32;
    EXPECT_EQ(last[0], 255);
    EXPECT_EQ(last[1], 0);
    EXPECT_EQ(last[3], 255);
    EXPECT_EQ(buffer[3], 0) << "the top row stays transparent";

    // An image is a copy: drawing afterwards does not reach it.
    DVImageHolder before(DVBitmapContextCreateImage(ctx.get()));
    fill(ctx.get(), QRectF(0, 3, 8, 1), Qt::blue);
    EXPECT_EQ(at(DVImageGetQImage(before.get()), 1, 3).alpha(), 0);
    DVImageHolder after(DVBitmapContextCreateImage(ctx.get()));
    EXPECT_EQ(at(DVImageGetQImage(after.get()), 1, 3), QColor(Qt::blue));
}

TEST(DVBitmapContext, GreyContextsGiveGreyImages)
{
    fendrel::test::ensureApp();
    for (uint32_t info : {uint32_t(kDVImageAlphaPremultipliedLast), uint32_t(kDVImageAlphaNone)}) {
        Bitmap b(4, 4, true, info);
        ASSERT_TRUE(b.ctx) << info;
        fill(b.ctx.get(), QRectF(0, 0, 4, 4), QColor(255, 0, 0));
        DVImageHolder img(DVBitmapContextCreateImage(b.ctx.get()));
        EXPECT_EQ(DVImageGetColorSpaceModel(img.get()), kDVColorSpaceModelMonochrome);
        const QColor c = DVImageGetQImage(img.get()).pixelColor(1, 1);
        EXPECT_EQ(c.red(), c.green()) << info;
        EXPECT_EQ(c.green(), c.blue()) << info;
        EXPECT_GT(c.red(), 50) << info; // a mid grey, whatever the luminance weights
        EXPECT_LT(c.red(), 170) << info;
    }
}

TEST(DVContext, StateStackRestoresTransformAndClip)
{
    fendrel::test::ensureApp();
    Bitmap b(20, 20);
    DVContextRef ctx = b.ctx.get();
    DVContextSaveGState(ctx);
    DVContextTranslateCTM(ctx, 10, 10);
    DVContextScaleCTM(ctx, 2, 2);
    EXPECT_EQ(DVContextGetCTM(ctx).map(QPointF(1, 1)), QPointF(12, 12));
    DVContextClipToRect(ctx, QRectF(0, 0, 2, 2)); // pixels 10..14
    fill(ctx, QRectF(-5, -5, 20, 20), Qt::green);
    DVContextRestoreGState(ctx);
    EXPECT_TRUE(DVContextGetCTM(ctx).isIdentity());
    DVContextRestoreGState(ctx); // unbalanced: ignored
    const QImage img = b.image();
    EXPECT_EQ(at(img, 12, 12), QColor(Qt::green));
    EXPECT_EQ(at(img, 9, 12).alpha(), 0) << "outside the clip";
    EXPECT_EQ(at(img, 15, 15).alpha(), 0) << "outside the clip";
    // After the restore the clip is gone.
    fill(ctx, QRectF(0, 0, 2, 2), Qt::red);
    EXPECT_EQ(at(b.image(), 1, 1), QColor(Qt::red));

    // Rotating by half a turn about the centre maps the bottom-left corner to the top-right.
    DVContextTranslateCTM(ctx, 10, 10);
    DVContextRotateCTM(ctx, M_PI);
    DVContextTranslateCTM(ctx, -10, -10);
    const QPointF p = DVContextGetCTM(ctx).map(QPointF(0, 0));
    EXPECT_NEAR(p.x(), 20, 1e-9);
    EXPECT_NEAR(p.y(), 20, 1e-9);
}

TEST(DVDisplayList, ReplaysUnderTheBaseTransformInsideTheClip)
{
    fendrel::test::ensureApp();
    DVDisplayListHolder list(DVDisplayListCreate());
    {
        DVContextHolder rec(DVDisplayListContextCreate(list.get()));
        ASSERT_EQ(DVContextGetType(rec.get()), kDVContextTypeDisplayList);
        // A page of 10 x 10 points: red lower half, blue upper half, and a clip of its own that
        // tries to reach beyond the target's clip.
        QPainter *p = DVContextGetPainter(rec.get());
        ASSERT_NE(p, nullptr);
        p->setClipRect(QRectF(-100, -100, 300, 300), Qt::ReplaceClip);
        fill(rec.get(), QRectF(-100, -100, 300, 300), Qt::yellow);
        fill(rec.get(), QRectF(0, 0, 10, 5), Qt::red);
        fill(rec.get(), QRectF(0, 5, 10, 5), Qt::blue);
        EXPECT_TRUE(DVDisplayListIsEmpty(list.get())) << "handed over when the context ends";
    }
    EXPECT_FALSE(DVDisplayListIsEmpty(list.get()));

    Bitmap b(40, 40);
    DVContextRef ctx = b.ctx.get();
    // Replay the page into the square (20, 20)-(40, 40), scaled by 2, clipped to it.
    DVContextSaveGState(ctx);
    DVContextTranslateCTM(ctx, 20, 20);
    DVContextScaleCTM(ctx, 2, 2);
    DVContextClipToRect(ctx, QRectF(0, 0, 10, 10));
    const QTransform oldBase = DVContextGetBaseCTM(ctx);
    DVContextSetBaseCTM(ctx, DVContextGetCTM(ctx));
    DVDisplayListDrawInContext(list.get(), ctx);
    DVContextSetBaseCTM(ctx, oldBase);
    DVContextRestoreGState(ctx);

    const QImage img = b.image();
    EXPECT_EQ(at(img, 30, 24), QColor(Qt::red));
    EXPECT_EQ(at(img, 30, 36), QColor(Qt::blue));
    EXPECT_EQ(at(img, 10, 10).alpha(), 0) << "the recording's own clip does not escape the target's";
    EXPECT_EQ(at(img, 19, 30).alpha(), 0);

    // Without a base transform the page lands at the origin, at its own size.
    Bitmap plain(20, 20);
    DVContextTranslateCTM(plain.ctx.get(), 5, 5); // the CTM does not move a replay
    DVDisplayListDrawInContext(list.get(), plain.ctx.get());
    const QImage img2 = plain.image();
    EXPECT_EQ(at(img2, 5, 2), QColor(Qt::red));
    EXPECT_EQ(at(img2, 5, 7), QColor(Qt::blue));

    DVDisplayListReset(list.get());
    EXPECT_TRUE(DVDisplayListIsEmpty(list.get()));
}

TEST(DVDisplayList, TextDrawnWithYDownThroughThePainterIsUpright)
{
    fendrel::test::ensureApp();
    DVDisplayListHolder list(DVDisplayListCreate());
    {
        DVContextHolder rec(DVDisplayListContextCreate(list.get()));
        DVContextTranslateCTM(rec.get(), 0, 100);
        DVContextScaleCTM(rec.get(), 1, -1);
        QPainter *p = DVContextGetPainter(rec.get());
        // A shape with ink only near the top of a 100-point page (y down).
        p->fillRect(QRectF(0, 0, 100, 10), Qt::black);
    }
    Bitmap b(100, 100);
    DVDisplayListDrawInContext(list.get(), b.ctx.get());
    const QImage img = b.image();
    EXPECT_EQ(at(img, 50, 95), QColor(Qt::black)) << "top in y-down is top in the bitmap";
    EXPECT_EQ(at(img, 50, 5).alpha(), 0);
}
