// The setters with rules of their own: approval of printer options by the current printer (and
// what a refusal writes), two-sided printing, booklets, pages per sheet, scale, quality, fax and
// the watermark text.
#include "printinfo_test_support.h"

#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXRTF.h"

#include <gtest/gtest.h>

using namespace printinfo_test;

namespace {

// One row of the approval table. The test body applies setBefore while the fake printer still
// approves, then applies set under the verdict being tested. An empty setBefore means the refused
// value is what a fresh print info gives.
struct ApprovalCase {
    const char *name;
    std::function<void(HXPrintInfo &)> setBefore; // an earlier, approved value
    std::function<void(HXPrintInfo &)> set;       // the change the printer is asked about
    QString option, choice;                       // what the printer is asked
    QString key;                                  // the print setting
    // An invalid QVariant stands for a setting that is absent afterwards, because settingAt
    // answers that for a missing key.
    QVariant approvedValue, refusedValue;         // what it holds afterwards
    QString announced;
    // How many settings-changed notifications the set call posts. One number serves both verdicts,
    // since a refusal writes the old value back and posts just as an approval does.
    int settingsChanged;
};

// GoogleTest finds this operator through the argument's namespace and uses it to print the
// parameter, so a failure shows the row's name instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const ApprovalCase &c)
{
    return os << c.name;
}

// Option names and choices may differ from what the caller passed: quality "Best" is put to the
// printer as cupsPrintQuality "High". Booleans are stored as the strings "true" and "false".
// Approved automatic page order removes its setting, hence the QVariant(). Duplex posts twice
// where the other rows post once.
const ApprovalCase kApprovalCases[] = {
    {"colorModel", [](HXPrintInfo &) {}, [](HXPrintInfo &i) { i.setColorModel("Gray"); }, "ColorModel", "Gray",
     kJWColorModelKey, "Gray", "RGB", "colorModel", 1},
    {"mediaType", [](HXPrintInfo &i) { i.setMediaType("Plain"); }, [](HXPrintInfo &i) { i.setMediaType("Glossy"); },
     "MediaType", "Glossy", kJWMediaTypeKey, "Glossy", "Plain", "mediaType", 1},
    {"quality", [](HXPrintInfo &) {}, [](HXPrintInfo &i) { i.setQuality("Best"); }, "cupsPrintQuality", "High",
     kJWPrintQualityKey, "High", "Normal", "quality", 1},
    {"flipHorizontal", [](HXPrintInfo &) {}, [](HXPrintInfo &i) { i.setFlipHorizontal(true); }, "MirrorPrint", "true",
     kJWMirrorKey, "true", "false", "flipHorizontal", 1},
    {"pageOrder", [](HXPrintInfo &i) { i.setPageOrder(kJWPageOrderNormal); },
     [](HXPrintInfo &i) { i.setPageOrder(kJWPageOrderReverse); }, "OutputOrder", "Reverse", kJWOutputOrderKey,
     "Reverse", "Normal", "pageOrder", 1},
    {"pageOrderAutomatic", [](HXPrintInfo &i) { i.setPageOrder(kJWPageOrderNormal); },
     [](HXPrintInfo &i) { i.setPageOrder(kJWPageOrderAutomatic); }, "OutputOrder", "Automatic", kJWOutputOrderKey,
     QVariant(), "Normal", "pageOrder", 1},
    {"duplexMode", [](HXPrintInfo &) {}, [](HXPrintInfo &i) { i.setDuplexMode(kJWDuplexTumble); }, "Duplex",
     "DuplexTumble", kJWPrintSettingsDuplexKey, 3, 1, "duplexMode", 2},
};

// The parameter pairs a table row with the printer's verdict, so seven rows and two verdicts give
// fourteen tests.
class PrinterApprovalTest : public ::testing::TestWithParam<std::tuple<ApprovalCase, bool>> {};

// The printer is asked with the option and choice; approved, the new value is written; refused,
// the old value is written back. Either way the key is announced once after the write.
TEST_P(PrinterApprovalTest, WritesTheApprovedOrTheOldValueAndAnnouncesEitherWay)
{
    const auto &[c, approves] = GetParam();
    auto info = HXPrintInfo::create();
    auto printer = installPrinter(*info);
    c.setBefore(*info);
    // The earlier value may itself have gone through the printer. Clearing the list here lets the
    // size check below count only the change under test.
    printer->asked.clear();
    // The verdict is switched only now, because a refusal during setBefore would keep the earlier
    // value from being stored.
    printer->approves = approves;
    // The marker differs from the invalid QVariant of a missing setting. If the callback never
    // ran, the comparison with the value before would fail instead of matching by accident.
    QVariant storeWhileAsked = QStringLiteral("unread");
    printer->duringApproval = [&] { storeWhileAsked = settingAt(*info, c.key); };

    // Created after setBefore, so the announcements and posts of the preparation are not counted.
    Recorder recorder(*info);
    QVariant storeAtAnnouncement;
    // The store is read inside the observer. Reading it after the setter returned would show the
    // final value but not whether the write came before the announcement.
    recorder.onAnnounce = [&](const QString &key) {
        if (key == c.announced)
            storeAtAnnouncement = settingAt(*info, c.key);
    };
    const QVariant before = settingAt(*info, c.key);
    c.set(*info);

    // An assertion that ends the test here, because first() on the next line needs a non-empty
    // list.
    ASSERT_EQ(printer->asked.size(), 1);
    EXPECT_EQ(printer->asked.first(), qMakePair(c.option, c.choice));
    EXPECT_EQ(storeWhileAsked, before) << "asked before the write";
    // For mediaType the store held "Plain" before, so approval expects "Glossy" and refusal
    // expects "Plain".
    const QVariant expected = approves ? c.approvedValue : c.refusedValue;
    EXPECT_EQ(settingAt(*info, c.key), expected);
    EXPECT_EQ(storeAtAnnouncement, expected);
    EXPECT_EQ(recorder.announced(), QStringList{c.announced});
    EXPECT_EQ(recorder.posts(kJWPrintSettingsChangedNotification), c.settingsChanged);
}

INSTANTIATE_TEST_SUITE_P(RuleB, PrinterApprovalTest,
                         ::testing::Combine(::testing::ValuesIn(kApprovalCases), ::testing::Bool()),
                         [](const auto &info) {
                             // Builds names such as colorModel_approved. GoogleTest needs them
                             // unique and made of letters, digits and underscores, so a new row's
                             // name must follow that.
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "_approved" : "_refused");
                         });

TEST(PrinterApproval, PlainOptionsAreNotAskedAbout)
{
    auto info = HXPrintInfo::create();
    auto printer = installPrinter(*info);
    // With a printer that refuses whatever it is asked, the values read back below can only be
    // there if these setters write without asking.
    printer->approves = false;
    info->setFeedFromSlot("Tray2");
    info->setStapleFinishing("SinglePortrait");
    info->setFinishingTemplate("punch");
    info->setJobAccountID("acct");
    EXPECT_TRUE(printer->asked.isEmpty());
    EXPECT_EQ(info->feedFromSlot(), "Tray2");
    EXPECT_EQ(info->stapleFinishing(), "SinglePortrait");
}

// No color model has been set here, so the getter falls back in two stages: first to the printer's
// default choice, then to "RGB" when that default is empty.
TEST(PrinterApproval, ColorModelFallsBackToThePrintersDefaultChoice)
{
    auto info = HXPrintInfo::create();
    auto printer = installPrinter(*info);
    printer->colorDefault = "Gray";
    EXPECT_EQ(info->colorModel(), "Gray");
    printer->colorDefault = QString();
    EXPECT_EQ(info->colorModel(), "RGB");
}

// ---- Two-sided printing ------------------------------------------------------------------------

TEST(Copies, BelowOneIsRefusedAndBeyondAnyPrintersRangeBroughtToTheTop)
{
    // Zero and negative counts leave the earlier 3 in place, while large ones become 9999. The
    // last value is 2^32 + 1, which would turn into 1 if it were cut to 32 bits before the range
    // check.
    const struct {
        int64_t set, expected;
    } cases[] = {{-1, 3}, {0, 3}, {1, 1}, {9999, 9999}, {10000, 9999}, {2147483647, 9999}, {4294967297, 9999}};
    for (const auto &c : cases) {
        auto info = HXPrintInfo::create();
        // A starting count that differs from both the default and the limits, so a refused call
        // can be told from one that wrote 1 or 9999.
        info->setNumCopies(3);
        info->setNumCopies(c.set);
        EXPECT_EQ(info->numCopies(), c.expected) << c.set;
    }
}

// A refusal does not undo the whole call. The mode and its choice name stay at one-sided, 1 and
// "None", but the binding edge becomes 3, the requested tumble mode. The edge therefore cannot be
// used to infer the current mode.
TEST(DuplexMode, RefusedModeKeepsTheOldModeButRecordsTheRequestedBindingEdge)
{
    auto info = HXPrintInfo::create();
    auto printer = installPrinter(*info);
    printer->approves = false;
    Recorder recorder(*info);
    info->setDuplexMode(kJWDuplexTumble);
    EXPECT_EQ(settingAt(*info, kJWPrintSettingsDuplexKey), 1);
    EXPECT_EQ(settingAt(*info, kJWDuplexKey), "None");
    EXPECT_EQ(settingAt(*info, kJWDuplexBindingEdgeKey), 3);
    EXPECT_EQ(recorder.announced(), QStringList{"duplexMode"});
    EXPECT_EQ(recorder.posts(kJWPrintSettingsChangedNotification), 2);
}

TEST(DuplexMode, EveryCallWritesAndOneSidedLeavesTheBindingEdge)
{
    // No printer is installed, and the modes take effect all the same. The steps share one print
    // info, so their order matters: the second expects the edge 2 left by the first, and the
    // fourth repeats the third to show that an unchanged mode is written and announced again.
    auto info = HXPrintInfo::create();
    const struct {
        uint32_t mode;
        const char *choice;
        QVariant edge;
    } steps[] = {{kJWDuplexNoTumble, "DuplexNoTumble", 2}, {kJWDuplexNone, "None", 2},
                 {kJWSimplexTumble, "SimplexTumble", 4}, {kJWSimplexTumble, "SimplexTumble", 4}};
    for (const auto &step : steps) {
        // A new recorder for this step, so the counts below start from zero.
        Recorder recorder(*info);
        info->setDuplexMode(step.mode);
        EXPECT_EQ(info->duplexMode(), step.mode);
        EXPECT_EQ(settingAt(*info, kJWDuplexKey), step.choice);
        EXPECT_EQ(settingAt(*info, kJWDuplexBindingEdgeKey), step.edge);
        EXPECT_EQ(recorder.announced(), QStringList{"duplexMode"}) << step.mode;
        EXPECT_EQ(recorder.posts(kJWPrintSettingsChangedNotification), 2);
    }
}

TEST(DuplexMode, DefaultComesFromThePrinter)
{
    auto info = HXPrintInfo::create();
    EXPECT_EQ(info->defaultDuplexMode(), 1u) << "no printer";
    auto printer = installPrinter(*info);
    printer->duplexDefault = kJWDuplexNoTumble;
    EXPECT_EQ(info->defaultDuplexMode(), 2u);
}

// ---- Layout ------------------------------------------------------------------------------------

TEST(Layout, BookletSetsTwoUpShortEdgeAndLeavingItRestoresThePrintersDefault)
{
    auto info = HXPrintInfo::create();
    auto printer = installPrinter(*info);
    // Differs from the booklet's tumble mode and from the fake printer's own default of 1, so the
    // mode seen after leaving the booklet can only be this default.
    printer->duplexDefault = kJWDuplexNoTumble;

    info->setBookletStyle(kJWBookletOnBookletPrinter);
    // The order is rows, then columns: one row of two pages.
    EXPECT_EQ(info->nUpRowsColumns(), (QList<int64_t>{1, 2}));
    EXPECT_EQ(info->duplexMode(), uint32_t(kJWDuplexTumble));
    EXPECT_EQ(settingAt(*info, kJWBookletBindingKey), true);

    info->setBookletStyle(kJWBookletOff);
    EXPECT_EQ(info->nUpRowsColumns(), (QList<int64_t>{1, 1}));
    EXPECT_EQ(info->duplexMode(), uint32_t(kJWDuplexNoTumble));
    EXPECT_EQ(settingAt(*info, kJWBookletBindingKey), false);
    // Back at one page per sheet with no border, the layout no longer counts as N-up.
    EXPECT_EQ(settingAt(*info, kJWLayoutNUpKey), false);
}

TEST(Layout, OneUpIsNUpOnlyWithABorder)
{
    const struct {
        uint16_t border;
        QList<int64_t> layout;
        bool nUp;
    } cases[] = {{kJWBorderNone, {1, 1}, false}, {kJWBorderSingleHairline, {1, 1}, true}, {kJWBorderNone, {2, 1}, true}};
    for (const auto &c : cases) {
        auto info = HXPrintInfo::create();
        // Set before the recorder exists and before the layout, because the setter takes the
        // current border into account when it decides the N-up setting.
        info->setPageBorderType(c.border);
        Recorder recorder(*info);
        info->setNUpRowsColumns(c.layout);
        EXPECT_EQ(settingAt(*info, kJWLayoutNUpKey), c.nUp) << c.border;
        // On a QStringList, endsWith compares the whole last element, not a text suffix. Other
        // keys may be announced earlier, but this one must come last.
        EXPECT_TRUE(recorder.announced().endsWith("nUpRowsColumns")) << "announced even when nothing changed";
        if (c.border != kJWBorderNone) {
            EXPECT_EQ(settingAt(*info, kJWBorderKey), true);
        }
    }
}

TEST(Layout, NUpEnabledForMoreThanOneRowOrAtLeastTwoColumns)
{
    // Either dimension is enough: 2x1 qualifies by its rows and 1x2 by its columns. With 0x1
    // neither condition holds, so a zero row count does not enable N-up.
    const struct {
        int64_t rows, columns;
        bool enabled;
    } cases[] = {{1, 1, false}, {2, 1, true}, {1, 2, true}, {0, 1, false}};
    for (const auto &c : cases) {
        auto info = HXPrintInfo::create();
        info->setNUpRowsColumns({c.rows, c.columns});
        EXPECT_EQ(info->nUpEnabled(), c.enabled) << c.rows << "x" << c.columns;
    }
}

// ---- Scale and quality -------------------------------------------------------------------------

TEST(PaperScaling, ComparesWithTheRoundedScaleAndMovesTheToolkitFactor)
{
    auto info = HXPrintInfo::create();
    // Writes the page format directly, which puts a fractional percentage in place for the getter
    // to round.
    JWSetScale(info->JWPageFormat(), 100.4, false);
    EXPECT_EQ(info->paperScaling(), 100.0);
    JWSetScale(info->JWPageFormat(), 99.5, false);
    EXPECT_EQ(info->paperScaling(), 100.0) << "halves away from zero";

    Recorder recorder(*info);
    // The page format holds 99.5, but the setter compares with the rounded 100 and finds nothing
    // to change, so it neither announces nor posts.
    info->setPaperScaling(100);
    EXPECT_EQ(recorder.totalPosts(), 0);
    EXPECT_TRUE(recorder.announced().isEmpty());

    // One percent more does differ, so 101 goes to the page format and the toolkit's factor
    // becomes 1.01. Although the scale lives in the page format, a print-settings notification is
    // posted too.
    info->setPaperScaling(101);
    EXPECT_DOUBLE_EQ(info->scalingFactor(), 1.01);
    EXPECT_EQ(pageFormatAt(*info, kJWPageFormatScaleKey), 101.0);
    EXPECT_EQ(recorder.posts(kHXPrintInfoDidChangeNotification), 1);
    EXPECT_EQ(recorder.posts(kJWPrintSettingsChangedNotification), 1);
}

TEST(Quality, BestIsStoredAsHighEvenWhenHighIsAlreadySet)
{
    auto info = HXPrintInfo::create();
    info->setQuality("Best");
    EXPECT_EQ(info->quality(), "High");
    Recorder recorder(*info);
    // The stored "High" does not make this call a no-op: the setter goes through its write again,
    // with one announcement and one post, although the value stays the same.
    info->setQuality("Best");
    EXPECT_EQ(info->quality(), "High");
    EXPECT_EQ(recorder.announced(), QStringList{"quality"});
    EXPECT_EQ(recorder.posts(kJWPrintSettingsChangedNotification), 1);
}

TEST(PageSelection, AllPagesAndAutomaticOrderRemoveTheirSettings)
{
    auto info = HXPrintInfo::create();
    info->setPagesToPrint(kJWPagesToPrintOdd);
    info->setPageOrder(kJWPageOrderNormal);
    EXPECT_EQ(settingAt(*info, kJWPageSetKey), "odd");
    // All pages and automatic order are expressed by the absence of their settings, so code
    // reading the store must treat a missing key as that choice.
    info->setPagesToPrint(kJWPagesToPrintAll);
    info->setPageOrder(kJWPageOrderAutomatic);
    EXPECT_FALSE(settingAt(*info, kJWPageSetKey).isValid());
    EXPECT_FALSE(settingAt(*info, kJWOutputOrderKey).isValid());
}

TEST(ScaleDownOnly, FirstReadRecordsThatScalingUpIsAllowed)
{
    auto info = HXPrintInfo::create();
    Recorder recorder(*info);
    // This getter has a side effect: finding no setting, it stores one and posts a notification.
    // The stored flag has the opposite sense, so false here is recorded as "scaling up allowed"
    // being true.
    EXPECT_FALSE(info->scaleDownOnly());
    EXPECT_EQ(settingAt(*info, kJWPageToPaperMappingAllowScalingUpKey), true);
    EXPECT_EQ(recorder.posts(kJWPrintSettingsChangedNotification), 1);
    EXPECT_FALSE(info->scaleDownOnly());
    // The count is cumulative, so still 1 means the second read found the stored value and wrote
    // nothing.
    EXPECT_EQ(recorder.posts(kJWPrintSettingsChangedNotification), 1);
}

// ---- Fax ---------------------------------------------------------------------------------------

TEST(Fax, RecipientsGiveNumbersNamesAndTheNumberToDial)
{
    auto info = HXPrintInfo::create();
    // A recipient may be a map or a bare number. The display text uses the name where there is one
    // and otherwise the number, and the first recipient's number becomes the one to dial.
    info->setFaxRecipientList({QVariantMap{{"fax", "101"}, {"displayname", "Ann"}}, "102",
                               QVariantMap{{"fax", "103"}}});
    EXPECT_EQ(settingAt(*info, kJWFaxNumberListKey), (QVariantList{"101", "102", "103"}));
    EXPECT_EQ(info->faxToDisplayString(), "Ann, 102, 103");
    EXPECT_EQ(settingAt(*info, kJWFaxPhoneKey), "101");

    Recorder recorder(*info);
    // An empty list replaces the stored numbers with an empty list instead of removing the
    // setting, yet the display text and the number to dial keep their old values.
    info->setFaxRecipientList({});
    EXPECT_EQ(settingAt(*info, kJWFaxNumberListKey), QVariantList());
    EXPECT_EQ(info->faxToDisplayString(), "Ann, 102, 103") << "kept";
    EXPECT_EQ(settingAt(*info, kJWFaxPhoneKey), "101") << "kept";
    EXPECT_EQ(recorder.announced(), QStringList{"faxRecipientList"});
    EXPECT_EQ(recorder.posts(kJWPrintSettingsChangedNotification), 1);
}

TEST(Fax, CoverPageLabelsComeWithTheFlagAndGoWithoutIt)
{
    const QStringList labels{kJWFaxToLabelKey, kJWFaxFromLabelKey, kJWFaxDateLabelKey, kJWFaxSubjectLabelKey,
                             kJWFaxSheetsLabelKey};
    auto info = HXPrintInfo::create();
    info->setFaxUseCoverPage(true);
    EXPECT_EQ(settingAt(*info, kJWFaxToLabelKey), "To:");
    EXPECT_EQ(settingAt(*info, kJWFaxSheetsLabelKey), "Sheets to follow:");
    // Turning the cover page off removes the five labels, but the flag itself stays in the store
    // as the string "false".
    info->setFaxUseCoverPage(false);
    EXPECT_EQ(settingAt(*info, kJWFaxCoverSheetKey), "false");
    for (const QString &key : labels)
        EXPECT_FALSE(settingAt(*info, key).isValid()) << key.toStdString();
}

// ---- Watermark text ----------------------------------------------------------------------------

TEST(WatermarkText, StoredAsRtfAndRemovedWhenEmpty)
{
    auto info = HXPrintInfo::create();
    HXTextAttributes bold;
    bold.bold = true;
    bold.pointSize = 48;
    HXAttributedString text("CONFIDENTIAL", bold);
    info->setWatermarkText(text);
    const QVariant stored = settingAt(*info, kJWWatermarkTextKey);
    ASSERT_EQ(stored.metaType().id(), QMetaType::QByteArray);
    EXPECT_TRUE(stored.toByteArray().startsWith("{\\rtf1"));
    // Compared with the stored bytes read back, not with the original text, so the test does not
    // demand that every attribute survives the trip through RTF. Boldness is checked separately
    // below.
    EXPECT_EQ(info->watermarkText(), HXRTF::read(stored.toByteArray()));
    EXPECT_TRUE(info->watermarkText().attributesAt(0).bold);

    Recorder recorder(*info);
    // Empty text removes the setting instead of storing an RTF document without content, and the
    // getter then answers an empty string.
    info->setWatermarkText(HXAttributedString());
    EXPECT_FALSE(settingAt(*info, kJWWatermarkTextKey).isValid());
    EXPECT_TRUE(info->watermarkText().isEmpty());
    EXPECT_EQ(recorder.announced(), QStringList{"watermarkText"});
}

// ---- Job security ------------------------------------------------------------------------------

TEST(JobPIN, TravelsWithAPlainEncryptionMarker)
{
    auto info = HXPrintInfo::create();
    info->setJobPIN("4711");
    EXPECT_EQ(settingAt(*info, kJWJobPasswordKey), "4711");
    EXPECT_EQ(settingAt(*info, kJWJobPasswordEncryptionKey), "none");
    // A null string removes the password setting instead of storing an empty value.
    info->setJobPIN(QString());
    EXPECT_FALSE(settingAt(*info, kJWJobPasswordKey).isValid());
}

} // namespace
