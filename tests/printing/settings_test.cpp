// Print settings and page formats: their keys, typed values, the set-value notification, the page
// format's paper and its adjusted rectangles.
#include "hx/HXNotificationCenter.h"
#include "printing/JWObjectsPrivate.h"
#include "printing/JWPageFormat.h"
#include "printing/JWPaper.h"
#include "printing/JWPaperPrivate.h"
#include "printing/JWPreferences.h"
#include "printing/JWPrintSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Owns one print settings object for the length of a scope and releases it even when an ASSERT
// leaves the test early. The conversion operator lets it stand in for the handle in calls. Keep
// one wrapper per object, since each destructor releases once.
struct Settings {
    JWPrintSettings s = nullptr;
    Settings() { EXPECT_EQ(JWPrintSettingsCreate(&s), kJWNoErr); }
    ~Settings() { JWRelease(s); }
    operator JWPrintSettings() const { return s; }
};

// Owns a page format in the same way. Papers got from it are borrowed, so they are used only while
// it lives and are not released by the tests.
struct Format {
    JWPageFormat f = nullptr;
    Format() { EXPECT_EQ(JWPageFormatCreate(&f), kJWNoErr); }
    ~Format() { JWRelease(f); }
    operator JWPageFormat() const { return f; }
};

// Drops the status, so a missing key comes back as an invalid QVariant. Tests that need the error
// itself call JWPrintSettingsGetValue directly.
QVariant valueOf(JWPrintSettings s, const QString &key)
{
    QVariant v;
    JWPrintSettingsGetValue(s, key, &v);
    return v;
}

// Writes through the typed setters, then reads the raw values under literal keys before trying the
// typed getters, so a setter and getter that agreed on a wrong key would still fail.
TEST(PrintSettings, TypedValuesLandUnderTheirKeys)
{
    Settings s;
    uint32_t n = 0;
    bool b = false;
    EXPECT_EQ(JWGetCopies(s, &n), kJWNotFoundErr) << "fresh settings hold no copies";
    EXPECT_EQ(JWGetCollate(s, &b), kJWNotFoundErr);

    ASSERT_EQ(JWSetCopies(s, 3, false), kJWNoErr);
    ASSERT_EQ(JWSetCollate(s, false, false), kJWNoErr);
    ASSERT_EQ(JWSetDuplex(s, kJWDuplexTumble, false), kJWNoErr);
    ASSERT_EQ(JWSetFirstPage(s, 2, false), kJWNoErr);
    ASSERT_EQ(JWSetLastPage(s, kJWPrintSettingsLastPageAll, false), kJWNoErr);
    ASSERT_EQ(JWPrintSettingsSetJobName(s, QStringLiteral("Report")), kJWNoErr);

    // The literals pin the stored form: kJWDuplexTumble is kept as 3, the "all pages" last page as
    // 0x7fffffff, and integers as qlonglong although the getters hand out uint32_t.
    const struct {
        const char *key;
        QVariant value;
    } expected[] = {
        {"com.zelto.print.PrintSettings.JWCopies", qlonglong(3)},
        {"com.zelto.print.PrintSettings.JWCopyCollate", false},
        {"com.zelto.print.PrintSettings.JWDuplexing", qlonglong(3)},
        {"com.zelto.print.PrintSettings.JWFirstPage", qlonglong(2)},
        {"com.zelto.print.PrintSettings.JWLastPage", qlonglong(0x7fffffff)},
        {"com.zelto.print.JobInfo.JWJobName", QStringLiteral("Report")},
    };
    for (const auto &e : expected)
        EXPECT_EQ(valueOf(s, QLatin1String(e.key)), e.value) << e.key;

    EXPECT_EQ(JWGetCopies(s, &n), kJWNoErr);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(JWGetCollate(s, &b), kJWNoErr);
    EXPECT_FALSE(b);
    QString name;
    EXPECT_EQ(JWPrintSettingsGetJobName(s, &name), kJWNoErr);
    EXPECT_EQ(name, QStringLiteral("Report"));

    // Two-sided modes other than 1..4 are neither written nor read.
    for (uint32_t bad : {0u, 5u})
        EXPECT_EQ(JWSetDuplex(s, bad, false), kJWParamErr);
    // The untyped setter does not check the range, which lets 9 in; the typed getter then treats
    // it as if no value were there.
    JWPrintSettingsSetValue(s, kJWPrintSettingsDuplexKey, 9, false);
    EXPECT_EQ(JWGetDuplex(s, &n), kJWNotFoundErr);
    // Text that is no number also reads as not found, not as 0 copies.
    JWPrintSettingsSetValue(s, kJWPrintSettingsCopiesKey, QStringLiteral("many"), false);
    EXPECT_EQ(JWGetCopies(s, &n), kJWNotFoundErr);
}

TEST(PrintSettings, SetValuePostsAndNoValueRemoves)
{
    // The second object shows that observation is per object: its write below must not reach the
    // observer of the first.
    Settings s, other;
    QList<HXNotification> seen;
    HXObservationToken token = HXNotificationCenter::defaultCenter().addObserver(
        kJWPrintSettingsSetValueNotification, s.s, [&](const HXNotification &n) { seen.append(n); });

    // These two writes, one setting and one removing, are the two notifications expected below.
    // The write to the other settings and the one made straight on the ticket add none.
    ASSERT_EQ(JWPrintSettingsSetValue(s, QStringLiteral("MediaType"), QStringLiteral("Glossy"), false), kJWNoErr);
    ASSERT_EQ(JWPrintSettingsSetValue(s, QStringLiteral("MediaType"), QVariant(), false), kJWNoErr);
    JWPrintSettingsSetValue(other, QStringLiteral("MediaType"), QStringLiteral("Plain"), false);
    JWTicketSetItem(JWPrintSettingsGetTicket(s), QStringLiteral("direct"), 1, false);

    EXPECT_EQ(valueOf(s, QStringLiteral("MediaType")), QVariant());
    QVariant v;
    EXPECT_EQ(JWPrintSettingsGetValue(s, QStringLiteral("MediaType"), &v), kJWNotFoundErr);
    ASSERT_EQ(seen.size(), 2) << "one per write on these settings; ticket writes post nothing";
    EXPECT_EQ(seen[0].object, static_cast<const void *>(s.s));
    EXPECT_EQ(seen[0].userInfo.value(QStringLiteral("PrintSettingsKey")).toString(), QStringLiteral("MediaType"));
    EXPECT_EQ(seen[0].userInfo.value(QStringLiteral("PrintSettingsValue")).toString(), QStringLiteral("Glossy"));
    // A removal still names its key but carries no value entry, which is how an observer tells it
    // from a write.
    EXPECT_FALSE(seen[1].userInfo.contains(QStringLiteral("PrintSettingsValue")));

    // A refused write posts nothing.
    JWPrintSettingsSetValue(s, QStringLiteral("locked"), 1, true);
    // The write that locked the item posted a notification of its own, so the list is emptied
    // before the refused one is tried.
    seen.clear();
    EXPECT_EQ(JWPrintSettingsSetValue(s, QStringLiteral("locked"), 2, false), kJWItemLockedErr);
    EXPECT_TRUE(seen.isEmpty());
}

// Traces the copy count: the original holds 2, the copy is changed to 7 and the original still
// reads 2. Copying into it then makes it 7, and the dictionary made from it carries that 7 on.
TEST(PrintSettings, CopiesAreIndependent)
{
    Settings s;
    JWSetCopies(s, 2, false);
    JWPrintSettings copy = nullptr;
    ASSERT_EQ(JWPrintSettingsCopy(s, &copy), kJWNoErr);
    EXPECT_NE(JWPrintSettingsGetTicket(copy), JWPrintSettingsGetTicket(s));
    JWSetCopies(copy, 7, false);
    uint32_t n = 0;
    JWGetCopies(s, &n);
    EXPECT_EQ(n, 2u);

    // The source comes first and the destination second.
    ASSERT_EQ(JWPrintSettingsCopyInto(copy, s), kJWNoErr);
    JWGetCopies(s, &n);
    EXPECT_EQ(n, 7u);
    JWRelease(copy);

    QVariantMap dict;
    JWPrintSettingsCreateDict(s, &dict);
    JWPrintSettings fromDict = nullptr;
    ASSERT_EQ(JWPrintSettingsCreateWithDictionary(dict, &fromDict), kJWNoErr);
    JWGetCopies(fromDict, &n);
    EXPECT_EQ(n, 7u);
    // Settings built from a dictionary must still have a ticket of the print settings type.
    EXPECT_EQ(JWTicketGetType(JWPrintSettingsGetTicket(fromDict)), kJWPrintSettingsTicketType);
    JWRelease(fromDict);
}

TEST(PageFormat, FreshFormatIsPortraitFullSizeOnTheRegionsPaper)
{
    Format f;
    uint16_t o = 0;
    double scale = 0;
    EXPECT_EQ(JWGetOrientation(f, &o), kJWNoErr);
    EXPECT_EQ(o, kJWPortrait);
    EXPECT_EQ(JWGetScale(f, &scale), kJWNoErr);
    EXPECT_EQ(scale, 100.0);
    // A fresh format already carries one paper ticket, before any paper is asked for.
    EXPECT_EQ(JWTicketGetTicketCount(JWPageFormatGetTicket(f), kJWPaperInfoTicketType), 1);

    JWPaper paper = nullptr;
    ASSERT_EQ(JWGetPageFormatPaper(f, &paper), kJWNoErr);
    double w = 0, h = 0;
    JWPaperGetWidth(paper, &w);
    JWPaperGetHeight(paper, &h);
    // The expected size follows the region, in points: A4 is 210 x 297 mm, and 210 / 25.4 * 72
    // gives about 595.3; Letter is 8.5 x 11 inches, or 612 x 792.
    if (RXBIsMetric()) {
        EXPECT_NEAR(w, 595.3, 1.0);
        EXPECT_NEAR(h, 841.9, 1.0);
    } else {
        EXPECT_NEAR(w, 612, 1.0);
        EXPECT_NEAR(h, 792, 1.0);
    }
    for (uint16_t bad : {uint16_t(0), uint16_t(5)})
        EXPECT_EQ(JWSetOrientation(f, bad, false), kJWParamErr);
    // NaN needs its own case because every ordering comparison with it is false, so a check such
    // as scale <= 0 alone would let it through.
    for (double bad : {0.0, -10.0, double(NAN)})
        EXPECT_EQ(JWSetScale(f, bad, false), kJWParamErr);
}

TEST(PageFormat, PaperIsBorrowedAndFollowsTheTicket)
{
    Format f;
    JWPaper first = nullptr, again = nullptr;
    ASSERT_EQ(JWGetPageFormatPaper(f, &first), kJWNoErr);
    ASSERT_EQ(JWGetPageFormatPaper(f, &again), kJWNoErr);
    EXPECT_EQ(first, again) << "the same borrowed paper while the ticket is unchanged";
    // Two reads have left the count at 1, so the getter adds no reference and the test must not
    // release the paper.
    EXPECT_EQ(first->retainCount(), 1);

    JWPaper custom = nullptr;
    ASSERT_EQ(JWPaperCreateCustom(nullptr, QStringLiteral("my-card"), QStringLiteral("Card"), 300, 400,
                                  JWRect{10, 10, 10, 10}, &custom), kJWNoErr);
    JWTicketRef t = nullptr;
    ASSERT_EQ(JWPaperCreateJWTicketRef(custom, &t), kJWNoErr);
    // Swaps the paper ticket underneath the format instead of calling JWSetPageFormatPaper, so the
    // getter has to notice the change. The earlier borrowed pointers are not used from here on.
    ASSERT_EQ(JWTicketSetTicket(JWPageFormatGetTicket(f), t, 0), kJWNoErr) << "as the print info does";
    // The test's own ticket and paper go before the next read, so "my-card" can come only from
    // what the format's ticket kept.
    JWTicketRelease(t);
    JWRelease(custom);

    JWPaper now = nullptr;
    ASSERT_EQ(JWGetPageFormatPaper(f, &now), kJWNoErr);
    QString id;
    JWPaperGetID(now, &id);
    EXPECT_EQ(id, QStringLiteral("my-card"));

    // Without a paper ticket the region's default comes back.
    JWTicketRemoveTicket(JWPageFormatGetTicket(f), kJWPaperInfoTicketType, 0);
    ASSERT_EQ(JWGetPageFormatPaper(f, &now), kJWNoErr);
    JWPaperGetID(now, &id);
    EXPECT_NE(id, QStringLiteral("my-card"));
    // Asking for the paper also put a default paper ticket back in place of the one just removed.
    EXPECT_EQ(JWTicketGetTicketCount(JWPageFormatGetTicket(f), kJWPaperInfoTicketType), 1);
}

// Rectangles are top, left, bottom, right, with the printable area's corner as origin. Portrait at
// 100 leaves 600 - 20 - 40 = 540 by 800 - 10 - 30 = 760. The paper then starts at -10, -20 and
// ends at 800 - 10 = 790 and 600 - 20 = 580.
TEST(PageFormat, AdjustedRectanglesFollowMarginsOrientationAndScale)
{
    // A 600 x 800 sheet with margins top 10, left 20, bottom 30, right 40.
    JWPaper paper = nullptr;
    ASSERT_EQ(JWPaperCreate(nullptr, QStringLiteral("test"), QStringLiteral("Test"), QString(), 600, 800,
                            JWRect{10, 20, 30, 40}, &paper), kJWNoErr);
    Format f;
    ASSERT_EQ(JWSetPageFormatPaper(f, paper), kJWNoErr);
    // The format must keep the paper's data by itself, as every row runs after this release.
    JWRelease(paper);

    // Turning the sheet moves the margins: reverse portrait has the bottom margin, 30, on top, and
    // reverse landscape the left one, 20. Scale divides every coordinate, so at 50 percent 760
    // becomes 1520 and -10 becomes -20.
    struct Case {
        uint16_t orientation;
        double scale;
        JWRect page, paper;
    } cases[] = {
        {kJWPortrait, 100, {0, 0, 760, 540}, {-10, -20, 790, 580}},
        // Landscape: the right edge (margin 40) is on top, the top (10) on the left.
        {kJWLandscape, 100, {0, 0, 540, 760}, {-40, -10, 560, 790}},
        {kJWReversePortrait, 100, {0, 0, 760, 540}, {-30, -40, 770, 560}},
        {kJWReverseLandscape, 100, {0, 0, 540, 760}, {-20, -30, 580, 770}},
        {kJWPortrait, 50, {0, 0, 1520, 1080}, {-20, -40, 1580, 1160}},
    };
    for (const Case &c : cases) {
        // Both values are set for each row, so no row inherits orientation or scale from the one
        // before.
        JWSetOrientation(f, c.orientation, false);
        JWSetScale(f, c.scale, false);
        // Comes after both setters and before the rectangles are read. Null for the printer is
        // accepted, and the margins then come from the paper.
        ASSERT_EQ(JWPageFormatComputeAdjustedRectsWithPrinter(f, nullptr), kJWNoErr);
        JWRect page, paperRect;
        JWPageFormatGetAdjustedPageRect(f, &page);
        JWPageFormatGetAdjustedPaperRect(f, &paperRect);
        EXPECT_EQ(page, c.page) << "orientation " << c.orientation << " scale " << c.scale;
        EXPECT_EQ(paperRect, c.paper) << "orientation " << c.orientation << " scale " << c.scale;
    }
}

TEST(PageFormat, FormattingPrinterAndCopies)
{
    Format f;
    // With no formatting printer set, the getter gives an empty string.
    EXPECT_EQ(JWPageFormatGetFormattingPrinter(f), QString());
    JWPageFormatSetFormattingPrinter(f, QStringLiteral("fendrel_mono"));
    // Read straight from the ticket under the literal key, to pin where the name is stored.
    EXPECT_EQ(JWTicketGetRZString(JWPageFormatGetTicket(f), 0, 0, QStringLiteral("com.zelto.print.PageFormat.FormattingPrinter")),
              QStringLiteral("fendrel_mono"));

    // Landscape differs from the default portrait, so the orientation shows whether a copy is
    // independent and whether the dictionary carries it.
    JWSetOrientation(f, kJWLandscape, false);
    JWPageFormat copy = nullptr;
    ASSERT_EQ(JWPageFormatCopy(f, &copy), kJWNoErr);
    JWSetOrientation(copy, kJWPortrait, false);
    uint16_t o = 0;
    JWGetOrientation(f, &o);
    EXPECT_EQ(o, kJWLandscape);

    QVariantMap dict;
    JWPageFormatCreateDict(f, &dict);
    // The paper travels inside the dictionary as a sub-ticket under its own key.
    EXPECT_TRUE(dict.contains(QStringLiteral("com.zelto.print.subTicket.paper_info_ticket")));
    JWPageFormat back = nullptr;
    ASSERT_EQ(JWPageFormatCreateWithDictionary(dict, &back), kJWNoErr);
    JWGetOrientation(back, &o);
    EXPECT_EQ(o, kJWLandscape);
    JWPaper p1 = nullptr, p2 = nullptr;
    // Both papers are borrowed, so their identifiers are read before the format rebuilt from the
    // dictionary is released.
    JWGetPageFormatPaper(f, &p1);
    JWGetPageFormatPaper(back, &p2);
    QString id1, id2;
    JWPaperGetID(p1, &id1);
    JWPaperGetID(p2, &id2);
    EXPECT_EQ(id1, id2);
    JWRelease(back);
    JWRelease(copy);
}

} // namespace
