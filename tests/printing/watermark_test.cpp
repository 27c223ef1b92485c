// Watermark drawing: the pixels land in the band of the location asked for, aligned as asked,
// and never outside the imageable area.
#include "hx/HXRTF.h"
#include "printing/JWWatermark.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// The edges lie at x = 50 and 550, y = 40 and 740. QRectF::right() gives 550, while
// toRect().right() gives 549, the last pixel column inside; the checks below use both forms.
const QRectF kImageable(50, 40, 500, 700); // inside a 600 x 800 page

// The bounding box of the pixels that differ from white by more than a little.
QRect inkBox(const QImage &img)
{
    // The limits start inside out, so the first ink pixel sets all four. If right is still -1 at
    // the end, no ink was found.
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        // Reading a row as QRgb needs a 32-bit format. The page is filled with opaque white, so
        // premultiplied and plain colour values are the same.
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The second condition catches pale red that is too bright for the first: (255, 190,
            // 190) has a grey value of 212 but a red-green difference of 65. Solid red, at grey
            // 87, already passes the first.
            if (qGray(row[x]) < 200 || qRed(row[x]) - qGreen(row[x]) > 60) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Both corners belong to the rectangle, so a single ink pixel gives a box of 1 x 1. A null
    // rectangle stands for a blank page.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Draws on a white 600 x 800 page with no transform, so one pixel is one page unit and ink boxes
// can be compared with kImageable directly.
QImage draw(const JWWatermarkInfo &info, JWStatus *status = nullptr)
{
    QImage img(600, 800, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    const JWStatus st = JWWatermarkDraw(&p, kImageable, info);
    // Painting has to finish before the image is handed out, so that no active painter is still
    // attached to it.
    p.end();
    if (status)
        *status = st;
    return img;
}

JWWatermarkInfo textInfo(const QString &text, uint32_t location, int32_t justification = kJWWatermarkJustifyCenter)
{
    // Only the colour is set. Leaving out the point size is what makes the text unsized, and the
    // tests of fitting rely on that.
    HXTextAttributes black;
    black.foreground = Qt::black;
    JWWatermarkInfo info;
    info.text = HXAttributedString(text, black);
    info.location = location;
    info.justification = justification;
    // Full opacity keeps the ink dark enough for the thresholds in inkBox.
    info.opacity = 1.0;
    return info;
}

struct WatermarkTest : ::testing::Test {
    // Qt needs a running GUI application before it can lay out or draw text.
    void SetUp() override { fendrel::test::ensureApp(); }
};

// An unsized text across the centre, of any length, fits inside the imageable area whole (a
// diagonal block would otherwise poke out at the corners and be cut); a sized text is drawn at
// its own size.
TEST_F(WatermarkTest, TheCentreTextFitsThePageAndASizedTextKeepsItsSize)
{
    // A short word, a long one, a whole sentence and two lines give blocks of very different
    // proportions to fit.
    for (const char *text : {"DRAFT", "CONFIDENTIAL", "Internal use only: do not copy", "Confidential\nDraft 2"}) {
        const QRect ink = inkBox(draw(textInfo(QString::fromUtf8(text), kJWWatermarkLocationCenter)));
        ASSERT_FALSE(ink.isNull()) << text;
        // Clipping at the imageable area's edge would leave ink on its border rows or columns.
        EXPECT_GT(ink.left(), kImageable.left() + 1) << text;
        // The last pixel column inside is 549 and the bound allows ink up to 548, so a text cut
        // off at the edge would be noticed.
        EXPECT_LT(ink.right(), kImageable.right() - 1) << text;
        EXPECT_GT(ink.top(), kImageable.top() + 1) << text;
        EXPECT_LT(ink.bottom(), kImageable.bottom() - 1) << text;
        // A lower limit, so that the fit cannot be met by shrinking the text until it is too small
        // to read.
        EXPECT_GT(JWWatermarkTextPointSize(kImageable, textInfo(QString::fromUtf8(text), kJWWatermarkLocationCenter)), 12)
            << text;
    }
    JWWatermarkInfo sized = textInfo(QStringLiteral("DRAFT"), kJWWatermarkLocationBottom);
    // Starting from the existing attributes keeps the black colour; only the size changes.
    HXTextAttributes a = sized.text.attributesAt(0);
    a.pointSize = 24;
    sized.text = HXAttributedString(QStringLiteral("DRAFT"), a);
    EXPECT_NEAR(JWWatermarkTextPointSize(kImageable, sized), 24, 0.01);
    // Capitals of a 24-point font stand about 17 points high.
    const QRect ink = inkBox(draw(sized));
    // The text lies level in the bottom band and has no descenders, so the height of the box is
    // the height of the capitals. Three pixels either way leave room for different fonts.
    EXPECT_NEAR(ink.height(), 17, 3);
}

TEST_F(WatermarkTest, EachLocationDrawsInItsBand)
{
    const QRect area = kImageable.toRect();
    for (uint32_t location : {kJWWatermarkLocationTop, kJWWatermarkLocationBottom, kJWWatermarkLocationLeft,
                              kJWWatermarkLocationRight, kJWWatermarkLocationCenter}) {
        JWStatus st = -1;
        const QRect box = inkBox(draw(textInfo(QStringLiteral("CONFIDENTIAL"), location), &st));
        EXPECT_EQ(st, kJWNoErr);
        ASSERT_FALSE(box.isNull()) << "location " << location;
        // One pixel of slack on each side for smoothed edges: the box may span 49 to 550 across
        // and 39 to 740 down.
        EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(box)) << "location " << location;
        switch (location) {
        case kJWWatermarkLocationTop:
            // The ink must end above y = 40 + 700 / 4 = 215 and be wider than 250 pixels.
            EXPECT_LT(box.bottom(), area.top() + area.height() / 4);
            EXPECT_GT(box.width(), area.width() / 2) << "fitted along the band";
            break;
        case kJWWatermarkLocationBottom:
            EXPECT_GT(box.top(), area.bottom() - area.height() / 4);
            EXPECT_GT(box.width(), area.width() / 2);
            break;
        case kJWWatermarkLocationLeft:
            // The ink must end left of x = 50 + 500 / 4 = 175. The right band below mirrors this
            // with 549 - 125 = 424.
            EXPECT_LT(box.right(), area.left() + area.width() / 4);
            EXPECT_GT(box.height(), area.height() / 2) << "the text runs up the edge";
            break;
        case kJWWatermarkLocationRight:
            EXPECT_GT(box.left(), area.right() - area.width() / 4);
            EXPECT_GT(box.height(), area.height() / 2);
            break;
        case kJWWatermarkLocationCenter:
            // The middle of the area is (299, 389) in whole pixels. The tolerance allows for
            // letters whose ink is not symmetrical.
            EXPECT_NEAR(box.center().x(), area.center().x(), 15);
            EXPECT_NEAR(box.center().y(), area.center().y(), 15);
            // A level line would be wide but low and an upright one high but narrow; only slanted
            // text covers more than half of both.
            EXPECT_GT(box.width(), area.width() / 2) << "across the page";
            EXPECT_GT(box.height(), area.height() / 2) << "on the diagonal";
            break;
        }
    }
}

TEST_F(WatermarkTest, LeftAndRightReadInOppositeDirections)
{
    // The first letter of a text running up the left edge is at the bottom; down the right edge, at the top.
    auto firstLetterY = [](uint32_t location) {
        // All the letters are the same, so colour alone tells the first one from the rest.
        JWWatermarkInfo info = textInfo(QStringLiteral("I"), location);
        HXTextAttributes red;
        red.foreground = QColor(255, 0, 0);
        info.text.append(QStringLiteral("IIIIIIII"), HXTextAttributes{QString(), 0, false, false, QColor(Qt::black)});
        // Applied after the append, so that the first letter is red and the others stay black.
        info.text.setAttributes(red, 0, 1);
        const QImage img = draw(info);
        int sum = 0, n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                // White paper has a high red value as well, so the limit on green is needed to
                // leave it out.
                if (qRed(c) > 200 && qGreen(c) < 80) {
                    sum += y;
                    ++n;
                }
            }
        // The mean row of the red pixels, or -1 if there are none, which the ASSERT_GT checks
        // below then report.
        return n ? sum / n : -1;
    };
    const int left = firstLetterY(kJWWatermarkLocationLeft);
    const int right = firstLetterY(kJWWatermarkLocationRight);
    ASSERT_GT(left, 0);
    ASSERT_GT(right, 0);
    // y grows downwards, so a value above 390 means the lower half of the page.
    EXPECT_GT(left, kImageable.center().y());
    EXPECT_LT(right, kImageable.center().y());
}

TEST_F(WatermarkTest, JustificationAlongTheBand)
{
    // Two lines of different lengths at the top: their ends show the justification.
    const QString text = QStringLiteral("DRAFT COPY FOR REVIEW\nDRAFT");
    // Draws the block, splits the ink at half its height and returns the ink box of one half.
    auto lineBox = [&](int32_t justification, bool secondLine) {
        const QImage img = draw(textInfo(text, kJWWatermarkLocationTop, justification));
        const QRect all = inkBox(img);
        // The second line is the lower part of the block.
        const int mid = all.top() + all.height() / 2;
        // Both parts start at x = 0 and keep the full width, so x values remain page coordinates.
        // The y values of the lower part count from mid + 1, which is why the checks below use
        // only x and width.
        const QImage part = secondLine ? img.copy(0, mid + 1, img.width(), img.height() - mid - 1)
                                       : img.copy(0, 0, img.width(), mid);
        return inkBox(part);
    };
    // Three percent of the 500 wide area is 15, which puts the expected text ends at x = 65 and x
    // = 535.
    const double inset = 0.03 * 500;
    const QRect leftShort = lineBox(kJWWatermarkJustifyLeft, true);
    const QRect rightShort = lineBox(kJWWatermarkJustifyRight, true);
    const QRect centerShort = lineBox(kJWWatermarkJustifyCenter, true);
    const QRect fullShort = lineBox(kJWWatermarkJustifyFull, true);
    const QRect longLine = lineBox(kJWWatermarkJustifyLeft, false);

    EXPECT_NEAR(leftShort.left(), kImageable.left() + inset, 8);
    EXPECT_NEAR(rightShort.right(), kImageable.right() - inset, 8);
    EXPECT_NEAR(centerShort.center().x(), kImageable.center().x(), 8);
    // The short line has 5 characters against 21, so it stays under half the width unless it was
    // stretched or the two halves were mixed up.
    EXPECT_LT(leftShort.width(), longLine.width() / 2);
    // Full justification stretches the short line too, although it is the last line of the block.
    EXPECT_NEAR(fullShort.left(), kImageable.left() + inset, 8) << "justified lines reach both ends";
    EXPECT_NEAR(fullShort.right(), kImageable.right() - inset, 12);
}

TEST_F(WatermarkTest, StaysInsideTheImageableAreaAndDrawsNothingWhenOff)
{
    // A run with a huge explicit size is shrunk to its band; nothing spills out.
    HXTextAttributes huge;
    huge.pointSize = 600;
    huge.foreground = Qt::black;
    JWWatermarkInfo info = textInfo(QString(), kJWWatermarkLocationCenter);
    info.text = HXAttributedString(QStringLiteral("TOP SECRET"), huge);
    // The scale comes on top of a size that is already too large, and the result still has to stay
    // inside.
    info.scale = 5;
    const QRect box = inkBox(draw(info));
    ASSERT_FALSE(box.isNull());
    EXPECT_TRUE(kImageable.toRect().adjusted(-1, -1, 1, 1).contains(box));

    // No location and an unknown one are treated alike: a blank page and a success status, not an
    // error.
    for (uint32_t off : {uint32_t(kJWWatermarkLocationNone), 99u}) {
        JWStatus st = -1;
        EXPECT_TRUE(inkBox(draw(textInfo(QStringLiteral("X"), off), &st)).isNull());
        EXPECT_EQ(st, kJWNoErr);
    }
    EXPECT_TRUE(inkBox(draw(textInfo(QStringLiteral("  "), kJWWatermarkLocationTop))).isNull());

    JWWatermarkInfo faint = textInfo(QStringLiteral("FAINT"), kJWWatermarkLocationCenter);
    faint.opacity = 0.0;
    // The page stays blank though the text and location are valid, so opacity is the only cause.
    EXPECT_TRUE(inkBox(draw(faint)).isNull()) << "opacity reaches the pixels";

    QImage img(10, 10, QImage::Format_ARGB32);
    EXPECT_EQ(JWWatermarkDraw(nullptr, kImageable, info), kJWParamErr);
    // A painter that was never begun on a device is refused in the same way as a null one.
    QPainter inactive;
    EXPECT_EQ(JWWatermarkDraw(&inactive, kImageable, info), kJWParamErr);
}

TEST_F(WatermarkTest, ImagesAndSettings)
{
    QImage red(40, 20, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    // No text is set, so all the ink found below comes from the image.
    JWWatermarkInfo info;
    info.image = red;
    info.location = kJWWatermarkLocationBottom;
    info.opacity = 1.0;
    const QRect box = inkBox(draw(info));
    ASSERT_FALSE(box.isNull());
    // The band starts at 740 - 700 / 4 = 565.
    EXPECT_GT(box.top(), kImageable.bottom() - kImageable.height() / 4);
    EXPECT_TRUE(kImageable.toRect().adjusted(-1, -1, 1, 1).contains(box));

    HXTextAttributes bold;
    bold.bold = true;
    // Location and justification are stored as 64-bit integers and the text as RTF bytes, so the
    // bold flag checked below has to survive writing and reading RTF.
    const QVariantMap settings{
        {QStringLiteral("com.zelto.print.watermark.location"), qlonglong(kJWWatermarkLocationLeft)},
        {QStringLiteral("com.zelto.print.watermark.justification"), qlonglong(kJWWatermarkJustifyRight)},
        {QStringLiteral("com.zelto.print.watermark.text"), HXRTF::write(HXAttributedString(QStringLiteral("Copy"), bold))},
    };
    const JWWatermarkInfo fromSettings = JWWatermarkInfoFromSettings(settings);
    EXPECT_EQ(fromSettings.location, kJWWatermarkLocationLeft);
    EXPECT_EQ(fromSettings.justification, kJWWatermarkJustifyRight);
    EXPECT_EQ(fromSettings.text.string(), QStringLiteral("Copy"));
    EXPECT_TRUE(fromSettings.text.attributesAt(0).bold);
    // Empty settings mean no watermark, with centre as the justification to fall back on.
    const JWWatermarkInfo none = JWWatermarkInfoFromSettings({});
    EXPECT_EQ(none.location, kJWWatermarkLocationNone);
    EXPECT_EQ(none.justification, kJWWatermarkJustifyCenter);
}

} // namespace
