// The page-range row on real widgets: its summaries (the application's all-pages format taken
// only when it has the one number), a single range following the document's page count, the From
// and To checks with their alerts and corrections, the print check, the choices offered for the
// option flags and the live preview, and ranges that never start before page 1 or run backwards.
#include "stdopts_test_support.h"

#include "panel/JWPageRangeViewController.h"

#include "model/JWPrintInfoKeys.h"
#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXBundle.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWSession.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QTemporaryDir>

using namespace stdopts;

namespace {

// The row as the print panel with a live preview has it.
class PreviewPageRange : public JWPageRangeViewController {
public:
    using JWPageRangeViewController::JWPageRangeViewController;
    bool showingThumbnailPreview() override { return true; }
};

class PageRange : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setUpClasses(); }

    template <class Row = JWPageRangeViewController>
    std::unique_ptr<Row> makeRow(const std::shared_ptr<HXPrintInfo> &info)
    {
        auto row = std::make_unique<Row>(QStringLiteral("ui/JWPageRange"), FendrelBundle());
        EXPECT_NE(row->view(), nullptr);
        row->setPrintInfo(info);
        return row;
    }
    std::shared_ptr<HXPrintInfo> document(int64_t pages, uint32_t flags = kJWPanelOptionPageRange)
    {
        auto info = printInfoWithFlags(flags);
        info->setPageCount(pages);
        return info;
    }
};

QString pageRangeSetting(const std::shared_ptr<HXPrintInfo> &info)
{
    QVariant v;
    JWPrintSettingsGetValue(info->JWPrintSettings(), kJWPageRangeSettingsKey, &v);
    return v.toString();
}

// With all pages chosen, From and To show the document's range, whatever its length or the
// range an earlier choice left.
TEST_F(PageRange, AllPagesShowsTheDocumentsRangeInFromAndTo)
{
    for (const int64_t pages : {int64_t(1), int64_t(4), int64_t(250)}) {
        SCOPED_TRACE(pages);
        auto info = document(pages);
        auto row = makeRow(info);
        info->setPageRanges({HXRange{0, pages}});
        EXPECT_EQ(row->allPagesRadioButton()->text(), QStringLiteral("All %1").arg(pages));
        EXPECT_TRUE(row->allPagesRadioButton()->isChecked());
        EXPECT_EQ(row->startPageTextField()->text(), "1");
        EXPECT_EQ(row->endPageTextField()->text(), QString::number(pages));
    }
}

TEST_F(PageRange, SummariesOfRangesAreStoredInThePrintSettings)
{
    auto info = document(10);
    auto row = makeRow(info);
    const struct {
        QList<HXRange> ranges;
        const char *summary;
    } cases[] = {
        {{{0, 3}, {4, 1}, {7, 2}}, "Pages 1-3 • 5 • 8-9"},
        {{{4, 1}}, "Page 5"},
        {{{2, 3}}, "Pages 3-5"},
        {{{6, 1}, {8, 0}}, "Page 7 • 9-8"},
        {{}, "No Pages Selected"},
        {{{0, 10}}, "All 10"},
        {{{3, 0x7FFFFFFF}}, "All 10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(row->summaryForRange(c.ranges), QString::fromUtf8(c.summary));
        EXPECT_EQ(pageRangeSetting(info), QString::fromUtf8(c.summary));
    }
    EXPECT_EQ(row->allPagesRadioButton()->text(), QStringLiteral("All 10"));
    auto single = document(1);
    EXPECT_EQ(makeRow(single)->allPagesRadioButton()->text(), QStringLiteral("All 1"));
}

TEST_F(PageRange, SummariesOfRangesAtTheLimitsDoNotOverflow)
{
    auto info = document(10);
    auto row = makeRow(info);
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const QString max = QString::number(kMax);
    const struct {
        QList<HXRange> ranges;
        QString digits; // the summary's digits, whatever the grouping
    } cases[] = {
        {{{kMax - 1, 5}}, max + max},
        {{{kMax, 2}}, max + max},
        {{{0, kMax}, {0, kMax}}, QStringLiteral("1") + max + QStringLiteral("1") + max},
    };
    for (const auto &c : cases) {
        QString digits = row->summaryForRange(c.ranges);
        digits.removeIf([](QChar ch) { return !ch.isDigit(); });
        EXPECT_EQ(digits, c.digits);
    }
}

TEST_F(PageRange, TheApplicationsAllPagesFormatIsUsedOnlyWithOneNumberInIt)
{
    const struct {
        const char *format; // the application's text for the key
        const char *title;  // the All radio's title for 12 pages
    } cases[] = {
        {"Alle %ld Seiten", "Alle 12 Seiten"},
        {"Every page (%@)", "Every page (12)"},
        {"%ld of %ld", "All 12"},  // two numbers would read past the one given
        {"All pages", "All 12"},   // none
        {"%s pages", "All 12"},    // a text conversion, not a number
        {"100%% of %d", "100% of 12"},
    };
    // The system's own text, which the application's table is keyed by.
    EXPECT_EQ(jwGetLocalizedString(QStringLiteral("PAGE_RANGE_SUMMARY")), QStringLiteral("All %ld"));
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("ui/strings/en")));
        QFile table(dir.path() + QStringLiteral("/ui/strings/en/Localizable.json"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        // The application's table is keyed by the bundle's own English text of the key.
        table.write(QJsonDocument(QJsonObject{{jwGetLocalizedString(QStringLiteral("PAGE_RANGE_SUMMARY")),
                                               QString::fromUtf8(c.format)}})
                        .toJson());
        table.close();
        HXBundle::setMainBundle(QStringLiteral("org.fendrel.test.app%1").arg(++n), dir.path());
        auto row = makeRow(document(12));
        EXPECT_EQ(row->allPagesRadioButton()->text(), QString::fromUtf8(c.title));
    }
    HXBundle::setMainBundle(QStringLiteral("org.fendrel.test.app0"), QDir::tempPath());
}

TEST_F(PageRange, ASingleRangeFollowsThePageCount)
{
    const struct {
        QList<HXRange> before;
        int64_t oldCount, newCount;
        QList<HXRange> after;
    } cases[] = {
        {{{0, 10}}, 10, 12, {{0, 12}}}, // all pages stay all pages
        {{{2, 3}}, 10, 12, {{2, 3}}},   // pages 3-5 stay
        {{{8, 2}}, 10, 5, {{4, 1}}},    // past the new end: the last page
        {{{7, 3}}, 10, 8, {{7, 1}}},    // reached the old end: follows the new one
        {{{0, 2}, {5, 1}}, 10, 6, {{0, 6}}}, // a list is dropped when the document changes
        {{{0, 3}}, 3, 0, {{0, 0}}},     // no pages: never a range before page 1
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldCount << " -> " << c.newCount);
        auto info = document(c.oldCount);
        info->setPageRanges(c.before);
        auto row = makeRow(info);
        info->setPageCount(c.newCount);
        EXPECT_EQ(info->pageRanges(), c.after);
        EXPECT_EQ(row->pageCount(), c.newCount);
    }
}

TEST_F(PageRange, RangesWrittenWithoutChecksStartAtPageOneAndNeverRunBackwards)
{
    auto info = document(10);
    auto row = makeRow(info);
    const struct {
        int64_t start, end;
        HXRange range;
    } cases[] = {{3, 5, {2, 3}}, {0, 5, {0, 5}}, {-4, 2, {0, 2}}, {7, 5, {6, 0}}, {1, 0, {0, 0}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "-" << c.end);
        row->setPageRangeWithStartPage(c.start, c.end);
        ASSERT_EQ(info->pageRanges().size(), 1);
        EXPECT_EQ(info->pageRanges().first(), c.range);
    }
}

TEST_F(PageRange, FromAndToChecksCorrectTheFieldsAndRefusePrinting)
{
    const QString toMessage = QStringLiteral("The value in the \"to\" field is out of range.");
    const QString fromMessage = QStringLiteral("The value in the \"From\" field is out of range.");
    const struct {
        const char *from, *to;
        bool editFrom;           // end editing in From (else in To)
        const char *alert;       // null: none
        const char *fromAfter, *toAfter;
        bool printAllowed;       // the print check after the correction
    } cases[] = {
        {"7", "5", true, nullptr, "7", "7", true},   // silent correction of To while editing From
        {"3", "20", false, "to", "3", "10", true},   // To past the last page
        {"6", "2", false, "to", "6", "6", true},     // To before From
        {"1000000", "5", true, "From", "1", "5", true},
        {"11", "12", true, "From", "1", "12", false}, // To is still past the end
        {"", "4", true, nullptr, "1", "4", true},     // an empty From is page 1
        {"2", "", false, nullptr, "2", "10", true},   // an empty To runs to the last page
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to);
        auto info = document(10);
        auto row = makeRow(info);
        HXScriptedAlertResponder alerts;
        row->startPageTextField()->setText(QString::fromLatin1(c.from));
        row->endPageTextField()->setText(QString::fromLatin1(c.to));
        QLineEdit *edited = c.editFrom ? row->startPageTextField() : row->endPageTextField();
        Q_EMIT edited->textEdited(edited->text()); // typing turns From-To on
        ASSERT_TRUE(row->startEndPageRadioButton()->isChecked());
        Q_EMIT edited->editingFinished();
        alerts.flush();
        ASSERT_EQ(alerts.count(), c.alert ? 1 : 0);
        if (c.alert) {
            EXPECT_EQ(alerts.last().messageText, QLatin1String(c.alert) == QLatin1String("to") ? toMessage : fromMessage);
            EXPECT_EQ(alerts.last().informativeText, QStringLiteral("Resetting to valid value."));
        }
        EXPECT_EQ(row->startPageTextField()->text(), QString::fromLatin1(c.fromAfter));
        EXPECT_EQ(row->endPageTextField()->text(), QString::fromLatin1(c.toAfter));
        for (const HXRange &r : info->pageRanges()) {
            EXPECT_GE(r.location, 0);
            EXPECT_GE(r.length, 0);
        }
        alerts.clear();
        EXPECT_EQ(row->shouldAllowPrint(), c.printAllowed);
        alerts.flush();
    }

    // The same values that editing From corrects silently are refused by the print check.
    auto info = document(10);
    auto row = makeRow(info);
    HXScriptedAlertResponder alerts;
    row->startEndPageRadioButton()->click();
    row->startPageTextField()->setText(QStringLiteral("7"));
    row->endPageTextField()->setText(QStringLiteral("5"));
    EXPECT_FALSE(row->shouldAllowPrint());
    alerts.flush();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText, toMessage);
    EXPECT_EQ(row->endPageTextField()->text(), QStringLiteral("7"));
    EXPECT_TRUE(row->shouldAllowPrint());
    EXPECT_EQ(info->pageRanges(), (QList<HXRange>{{6, 1}}));
}

TEST_F(PageRange, ChoicesFollowTheFlagsThePreviewAndThePrintInfo)
{
    // Without the selection flag and without a live preview: All and From-To only.
    auto plain = document(8);
    auto row = makeRow(plain);
    EXPECT_EQ(row->selectionOnlyRadioButton(), nullptr);
    EXPECT_EQ(row->customRangeRadioButton(), nullptr);
    EXPECT_EQ(row->customRangeTextField(), nullptr);
    EXPECT_TRUE(row->allPagesRadioButton()->isChecked());
    plain->setPageRanges({{1, 2}});
    EXPECT_TRUE(row->startEndPageRadioButton()->isChecked());
    EXPECT_EQ(row->startPageTextField()->text(), QStringLiteral("2"));
    EXPECT_EQ(row->endPageTextField()->text(), QStringLiteral("3"));
    row->allPagesRadioButton()->click();
    EXPECT_EQ(plain->pageRanges(), (QList<HXRange>{{0, 8}}));
    EXPECT_TRUE(row->shouldAllowPrint());

    // With the flag the application may title the selection; with a preview the custom list shows.
    auto info = document(8, kJWPanelOptionPageRange | kJWPanelOptionSelection);
    JWSessionSetDataInSession(info->JWPrintSession(), kJWPrintSelectionTitleKey, QStringLiteral("Selected Cells"));
    info->setPageRanges({{0, 2}, {5, 1}});
    auto full = makeRow<PreviewPageRange>(info);
    ASSERT_NE(full->selectionOnlyRadioButton(), nullptr);
    ASSERT_NE(full->customRangeRadioButton(), nullptr);
    EXPECT_EQ(full->selectionOnlyRadioButton()->text(), QStringLiteral("Selected Cells"));
    EXPECT_TRUE(full->customRangeRadioButton()->isChecked());
    EXPECT_EQ(full->customRangeTextField()->text(), QStringLiteral("Pages 1-2 • 6"));

    int didChange = 0;
    auto token = HXNotificationCenter::defaultCenter().addObserver(kHXPrintInfoDidChangeNotification, nullptr,
                                                                   [&](const HXNotification &) { ++didChange; });
    full->selectionOnlyRadioButton()->click();
    EXPECT_TRUE(info->isSelectionOnly());
    EXPECT_EQ(didChange, 1);
    EXPECT_EQ(full->allPagesRadioButton()->text(), QStringLiteral("All 1"));
    full->customRangeRadioButton()->click(); // the list comes back
    EXPECT_FALSE(info->isSelectionOnly());
    EXPECT_EQ(didChange, 2);
    EXPECT_EQ(info->pageRanges(), (QList<HXRange>{{0, 2}, {5, 1}}));
    EXPECT_TRUE(full->customRangeRadioButton()->isChecked());
}

} // namespace
