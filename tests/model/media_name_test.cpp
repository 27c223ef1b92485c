// Media names: parsing self-describing size names, roll names cut to a length and roll titles.
#include "model/JWMediaName.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QLocale>

namespace {

struct LocaleScope {
    explicit LocaleScope(const QLocale &l) : old(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(old); }
    QLocale old;
};

} // namespace

TEST(MediaName, ParsesClassBaseSizeAndUnit)
{
    struct Row {
        const char *name;
        const char *cls, *base, *width, *height;
        JWMediaNameUnits units;
        double widthPts, heightPts, hundredthsW, hundredthsH;
    };
    const Row rows[] = {
        {"iso_a4_210x297mm", "iso", "a4", "210", "297", kJWMediaNameUnitsMillimeters,
         595.2755905511812, 841.8897637795277, 21000, 29700},
        {"na_letter_8.5x11in", "na", "letter", "8.5", "11", kJWMediaNameUnitsInches, 612, 792, 8.5 * 2540, 11 * 2540},
        {"roll_max_8.5x20.00in", "roll", "max", "8.5", "20.00", kJWMediaNameUnitsInches, 612, 1440, 21590, 50800},
        // A base name may hold an "x"; further underscores end up in the width text.
        {"na_index-4x6_4x6in", "na", "index-4x6", "4", "6", kJWMediaNameUnitsInches, 288, 432, 10160, 15240},
        {"custom_a_b_5x7in", "custom", "a", "b_5", "7", kJWMediaNameUnitsInches, 0, 504, 0, 17780},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const auto m = JWMediaName::jwMediaNameWithString(QString::fromLatin1(r.name));
        EXPECT_EQ(m->mediaName(), QLatin1String(r.name));
        EXPECT_EQ(m->mediaClass(), QLatin1String(r.cls));
        EXPECT_EQ(m->baseName(), QLatin1String(r.base));
        EXPECT_EQ(m->widthStr(), QLatin1String(r.width));
        EXPECT_EQ(m->heightStr(), QLatin1String(r.height));
        EXPECT_EQ(m->units(), r.units);
        EXPECT_DOUBLE_EQ(m->widthInPoints(), r.widthPts);
        EXPECT_DOUBLE_EQ(m->heightInPoints(), r.heightPts);
        EXPECT_DOUBLE_EQ(m->width(), r.hundredthsW);
        EXPECT_DOUBLE_EQ(m->height(), r.hundredthsH);
        EXPECT_EQ(m->isRoll(), QLatin1String(r.cls) == QLatin1String("roll"));
    }
}

TEST(MediaName, NamesThatDoNotParseGiveNoUnitAndNoSize)
{
    for (const char *name : {"iso_a4_210xmm", "iso_a4_210x297cm", "iso_a4_210x297MM", "a4", "iso_a4",
                             "iso_a4_210by297mm", ""}) {
        SCOPED_TRACE(name);
        const auto m = JWMediaName::jwMediaNameWithString(QString::fromLatin1(name));
        EXPECT_EQ(m->mediaName(), QLatin1String(name));
        EXPECT_EQ(m->units(), kJWMediaNameUnitsNone);
        EXPECT_EQ(m->unitStr(), QString());
        EXPECT_TRUE(m->mediaClass().isNull());
        EXPECT_EQ(m->widthInPoints(), 0);
        EXPECT_EQ(m->height(), 0);
        EXPECT_FALSE(m->isRoll());
    }
}

TEST(MediaName, SizesThatAreNoNumbersReadAsNothing)
{
    // The number reader takes "inf" and "nan"; a name from a printer must never give an infinite
    // or undefined sheet.
    for (const char *name : {"z_x1a__xinfendreila__ximmmm", "custom_a_infxnanmm", "custom_a_10xINFINITYin",
                             "custom_a_-nanx5in"}) {
        SCOPED_TRACE(name);
        const auto m = JWMediaName::jwMediaNameWithString(QString::fromLatin1(name));
        EXPECT_TRUE(std::isfinite(m->widthInUnits()));
        EXPECT_TRUE(std::isfinite(m->heightInUnits()));
        EXPECT_TRUE(std::isfinite(m->widthInPoints()));
    }
}

TEST(MediaName, RollsCutToAHeightKeepTheirWidthAndUnit)
{
    struct Row {
        const char *roll;
        double heightPts;
        const char *expected;
    };
    const Row rows[] = {
        {"roll_max_8.5x11in", 1440, "roll_max_8.5x20.00in"},
        {"roll_max_210x297mm", 720, "roll_max_210x254.00mm"},
        {"iso_a4_210x297mm", 100, "roll_a4_210x35.28mm"}, // the class is always "roll"
    };
    // Keywords are written with a decimal point whatever the user's locale.
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.roll);
        const auto cut = JWMediaName::jwMediaNameWithRollString(QString::fromLatin1(r.roll), r.heightPts);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->mediaName(), QLatin1String(r.expected));
        EXPECT_TRUE(cut->isRoll());
    }
    // A roll name without a size has no unit to cut it in: no name rather than a division by zero.
    EXPECT_FALSE(JWMediaName::jwMediaNameWithRollString(QStringLiteral("roll_max"), 720));
}

TEST(MediaName, RollTitlesShowTheWidthWithAtMostOneFractionDigit)
{
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Row {
        const char *name;
        const char *title;
    };
    const Row rows[] = {
        {"roll_max_24x36in", "24 inch Roll"},
        {"roll_max_36.5x36in", "36.5 inch Roll"},
        {"roll_max_610x1000mm", "610 mm Roll"},
        {"roll_max", "0 mm Roll"}, // unparsed: the millimetre template
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(JWMediaName::jwMediaNameWithString(QString::fromLatin1(r.name))->localizedNameForRoll(),
                  QLatin1String(r.title));
    }
    const QString quarter = JWMediaName::jwMediaNameWithString(QStringLiteral("roll_max_36.25x36in"))->localizedNameForRoll();
    EXPECT_TRUE(quarter == QLatin1String("36.2 inch Roll") || quarter == QLatin1String("36.3 inch Roll"))
        << qPrintable(quarter);
}
