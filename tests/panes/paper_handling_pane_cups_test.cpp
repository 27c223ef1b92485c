// The paper-handling pane on the private scheduler's queues, driven through its real widgets:
// collation and the fax queue, pages to print by page count, the page-order titles of a German
// PPD, scaling onto a destination paper (of a queue without a PPD too), and both summaries.
#include "panes_test_support.h"

#include "panes/JWPaperHandlingController.h"

#include "model/JWPaperSize.h"
#include "model/JW_PPDWrapper/JW_PPDWrapper.h"
#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXBundle.h"
#include "platform/printing/JWJobAttributes.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPrintSettings.h"

using namespace panes;

namespace {

// Each test gets a fresh fixture object, so info and pane start out null until open() fills them.
// A test then works in both directions: clicks and choices in the pane must arrive in info, and
// changes made on info or its printer must show up in the pane's widgets.
class PaperHandlingPane : public ::testing::Test {
protected:
    // Runs once for the suite, so the scheduler and its queues are shared by the tests here, and a
    // queue that one test adds has to be removed by that test.
    static void SetUpTestSuite() { setUpPrintSystem(); }
    // The printer and the page count are put into info before the pane receives it, so the first
    // display already rests on both. Five pages is enough for the pages-to-print row, which needs
    // at least two. The return type has to stay void because of the ASSERT.
    void open(const char *queue)
    {
        info = printInfoOn(queue);
        info->setPageCount(5);
        pane = makePane<JWPaperHandlingController>("JWPaperHandlingController", "ui/JWPaperHandling");
        ASSERT_NE(pane, nullptr);
        pane->setPrintInfo(info);
        pane->showExpandedPrintOption(true);
    }
    // Asks the stack view for the row's priority rather than asking the widget whether it is
    // visible. Only the must-hold priority counts as shown; a null widget counts as hidden.
    bool shown(QWidget *w) const
    {
        return w && pane->paperHandlingOptionsStackView()->visibilityPriority(w) == HXStackView::VisibilityPriorityMustHold;
    }

    // Declared before pane and therefore destroyed after it, so the fixture's reference to the
    // print info outlasts the pane that uses it.
    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWPaperHandlingController> pane;
};

TEST_F(PaperHandlingPane, CollateHidesForAFaxQueue)
{
    open("fendrel_mono");
    JWCollatePagesController *collate = pane->collatePagesViewController();
    ASSERT_TRUE(pane->pagesToPrintStacked());
    EXPECT_TRUE(shown(collate->view()));
    EXPECT_TRUE(shown(pane->collateSeparatorLineView()));
    // The starting value is read, not assumed, and the click must flip it. If it was true,
    // collatePages() is now false and the summary begins with "Collation Off".
    const bool before = info->collatePages();
    click(collate->collateSwitch());
    EXPECT_EQ(info->collatePages(), !before);
    EXPECT_TRUE(pane->summaryTextField()->text().startsWith(before ? "Collation Off" : "Collate Sheets"));

    // The same pane is kept across both switches, so this checks that rows follow the printer
    // while open: hidden for the fax queue, then brought back by the next one.
    switchTo(info, "fendrel_fax");
    EXPECT_FALSE(shown(collate->view()));
    EXPECT_FALSE(shown(pane->collateSeparatorLineView()));
    switchTo(info, "fendrel_color");
    EXPECT_TRUE(shown(collate->view()));
    EXPECT_TRUE(shown(pane->collateSeparatorLineView()));
}

TEST_F(PaperHandlingPane, PagesToPrintNeedTwoPages)
{
    open("fendrel_mono");
    JWPopUpButton *popUp = pane->pagesToPrintViewController()->pagesToPrintPopUpButton();
    // Counts of 1 and -1 both disable the row, although the two-sided row stays enabled for -1.
    // The 2 has to come last, because choose() below requires an enabled pop-up.
    for (const auto &[count, enabled] : {std::pair{1, false}, std::pair{-1, false}, std::pair{2, true}}) {
        info->setPageCount(count);
        EXPECT_EQ(popUp->isEnabled(), enabled) << count;
        EXPECT_EQ(pane->pagesToPrintViewController()->pagesToPrintTextView()->isEnabled(), enabled) << count;
    }
    choose(popUp, 1);
    EXPECT_EQ(info->pagesToPrint(), kJWPagesToPrintOdd);
    EXPECT_TRUE(pane->summaryTextField()->text().contains("Odd numbered sheets"));
    choose(popUp, 2);
    EXPECT_EQ(info->pagesToPrint(), kJWPagesToPrintEven);
    // The text view repeats the item's wording, "Even Only", while the summary has its own, as in
    // "Odd numbered sheets" above.
    EXPECT_EQ(pane->pagesToPrintViewController()->pagesToPrintTextView()->text(), "Even Only");
}

TEST_F(PaperHandlingPane, PageOrderTakesThePPDsOwnWording)
{
    open("fendrel_mono");
    JWPopUpButton *popUp = pane->pageOrderViewController()->pageOrderPopUpButton();
    EXPECT_EQ(titles(popUp), QStringList({"Automatic", "Normal", "Reverse"})) << "no OutputOrder option";
    switchTo(info, "fendrel_order_de");
    // The PPD supplies words for the normal and reverse orders only; "Automatic" remains the
    // pane's own title at index 0.
    EXPECT_EQ(titles(popUp),
              QStringList({"Automatic", "Erste Seite zuerst", QString::fromUtf8("Letzte Seite zuerst (rückwärts)")}));
    // A printer without the option leaves the titles of the last one that had it.
    switchTo(info, "fendrel_ipp");
    EXPECT_EQ(popUp->itemAtIndex(1)->text(), "Erste Seite zuerst");

    EXPECT_FALSE(pane->summaryTextField()->text().contains("sheet order")) << "automatic adds no line";
    // The menu still carries the German titles here, so the text view is compared with the
    // selected item's title. The summary line keeps its English wording regardless.
    choose(popUp, 2);
    EXPECT_EQ(info->pageOrder(), kJWPageOrderReverse);
    EXPECT_TRUE(pane->summaryTextField()->text().contains("Reverse sheet order"));
    EXPECT_EQ(pane->pageOrderViewController()->pagesOrderTextView()->text(), popUp->titleOfSelectedItem());
}

// The pane opened on a printer with its own words for the sheet order shows them at once, as a
// change to that printer does.
TEST_F(PaperHandlingPane, PageOrderWordsOfThePrinterItOpensOn)
{
    open("fendrel_order_de");
    JWPopUpButton *popUp = pane->pageOrderViewController()->pageOrderPopUpButton();
    EXPECT_EQ(titles(popUp),
              QStringList({"Automatic", "Erste Seite zuerst", QString::fromUtf8("Letzte Seite zuerst (rückwärts)")}));
}

TEST_F(PaperHandlingPane, ScaleToFitOntoADestinationPaper)
{
    open("fendrel_color");
    QCheckBox *scale = pane->scaleToFitPaperViewController()->scaleToFitPaperSwitch();
    JWDestinationPaperSizeViewController *destinationRow = pane->destinationPaperSizeViewController();
    JWPopUpButton *destination = destinationRow->destinationPaperSizePopUpButton();
    QCheckBox *downOnly = pane->scaleDownOnlyViewController()->scaleDownOnlySwitch();
    EXPECT_FALSE(destination->isEnabled());
    EXPECT_FALSE(downOnly->isEnabled());
    // The list must leave out the entry for managing sizes, and must not end in a separator with
    // nothing below it.
    EXPECT_FALSE(titles(destination).contains("Manage Custom Sizes..."));
    EXPECT_FALSE(titles(destination).last() == "--");

    click(scale);
    ASSERT_TRUE(info->scaleToFitPaperSize());
    EXPECT_TRUE(destination->isEnabled());
    EXPECT_EQ(destination->indexOfSelectedItem(), 1) << "the suggested paper";
    EXPECT_TRUE(info->usingSuggestedPaper());
    // Turning scaling on is not enough for scale-down-only: it stays disabled while the suggested
    // paper is in use and becomes available once another paper is chosen.
    EXPECT_FALSE(downOnly->isEnabled());
    const auto suggested = info->suggestedPaperSize();
    ASSERT_NE(suggested, nullptr);
    EXPECT_TRUE(destination->itemAtIndex(1)->text().startsWith(suggested->paperName()));

    // Another paper of the printer's list.
    int other = -1;
    // Starts past the suggested paper at index 1 and stops at the first item that carries a
    // different paper. Items without a paper are skipped; if nothing fits, other stays -1 and the
    // assertion below fails.
    for (int i = 3; i < destination->numberOfItems() && other < 0; ++i) {
        const auto paper = JWPaperSizesController::paperOfItem(destination->itemAtIndex(i));
        if (paper && !paper->isEqualTo(suggested))
            other = i;
    }
    ASSERT_GT(other, 0);
    const auto otherPaper = JWPaperSizesController::paperOfItem(destination->itemAtIndex(other));
    choose(destination, other);
    EXPECT_TRUE(info->destinationPaperSize()->isEqualTo(otherPaper));
    EXPECT_FALSE(info->usingSuggestedPaper());
    EXPECT_TRUE(downOnly->isEnabled());
    click(downOnly);
    EXPECT_TRUE(info->scaleDownOnly());
    // The summary's parts come in a fixed order, scaling, then paper, then scale-down-only, so the
    // check can be made on the end of the text.
    EXPECT_TRUE(pane->summaryTextField()->text().endsWith(
        "Scale to fit paper size • " + otherPaper->paperName() + " • Scale Down Only"));

    choose(destination, 1);
    EXPECT_TRUE(info->usingSuggestedPaper());
    EXPECT_FALSE(downOnly->isEnabled());
    click(scale);
    EXPECT_FALSE(info->scaleToFitPaperSize());
    EXPECT_FALSE(destination->isEnabled());
    EXPECT_FALSE(pane->summaryTextField()->text().contains("Scale Down Only")) << "only while scaling to fit";
}

// A raw queue has no PPD to name or constrain its sheets: a paper of its list is taken as the
// destination as it stands, and the job is told that sheet rather than one an earlier printer left.
TEST_F(PaperHandlingPane, ScaleToFitOntoAPaperOfAQueueWithoutAPPD)
{
    using fendrel::test::PrintSystem;
    // Static because the member functions of a local struct cannot use the function's automatic
    // variables, and Removal's destructor needs the name.
    static const char raw[] = "fendrel_pane_raw";
    ASSERT_TRUE(PrintSystem::run({"lpadmin", "-p", raw, "-E", "-v", "file:///dev/null", "-m", "raw"}).ok());
    // Removes the queue however the test ends, including an early return from a failed ASSERT, so
    // later tests do not find it on the scheduler.
    struct Removal {
        ~Removal() { PrintSystem::run({"lpadmin", "-x", raw}); }
    } removal;
    const QString mediaKey = QStringLiteral("com.zelto.print.PageToPaperMappingMediaName");
    auto mediaName = [&] {
        QVariant v;
        JWPrintSettingsGetValue(info->JWPrintSettings(), mediaKey, &v);
        return v.toString();
    };
    // The first paper of the list that is neither the suggestion nor the destination in force,
    // nor named as the sheet the settings name.
    auto otherPaperIndex = [&](JWPopUpButton *popUp) {
        for (int i = 3; i < popUp->numberOfItems(); ++i) {
            const auto paper = JWPaperSizesController::paperOfItem(popUp->itemAtIndex(i));
            // Leaving out the sheet already named in the settings gives the later check its force:
            // when mediaName() equals the chosen paper's name, the choice must have written it.
            if (paper && !paper->isEqualTo(info->suggestedPaperSize()) && !paper->isEqualTo(info->destinationPaperSize())
                && paper->paperDict().value(kJWPaperInfoPPDPaperNameKey).toString() != mediaName())
                return i;
        }
        return -1;
    };

    open("fendrel_color");
    JWPopUpButton *destination = pane->destinationPaperSizeViewController()->destinationPaperSizePopUpButton();
    click(pane->scaleToFitPaperViewController()->scaleToFitPaperSwitch());
    const int onPPDQueue = otherPaperIndex(destination);
    ASSERT_GT(onPPDQueue, 0);
    // Leaves a sheet name from a PPD queue in the settings, and scaling switched on, before the
    // change to the raw queue. Without that there would be no old name to replace.
    choose(destination, onPPDQueue);
    ASSERT_FALSE(mediaName().isEmpty()) << "the PPD queue names its sheet, which the raw queue must not keep";

    switchTo(info, raw);
    ASSERT_EQ(info->currentPrinter()->ppdWrapper()->ppdFile(), nullptr) << "the queue has no PPD";
    ASSERT_TRUE(info->scaleToFitPaperSize());
    // The first round replaces what the PPD queue left, the second what the first round chose on
    // the raw queue itself. The helper skips the destination in force, so the second round picks a
    // different paper.
    for (int round = 0; round < 2; ++round) {
        const int index = otherPaperIndex(destination);
        ASSERT_GT(index, 0) << "the raw queue lists papers";
        const auto paper = JWPaperSizesController::paperOfItem(destination->itemAtIndex(index));
        SCOPED_TRACE(qPrintable(paper->paperID()));
        choose(destination, index);
        EXPECT_TRUE(info->destinationPaperSize()->isEqualTo(paper));
        EXPECT_EQ(destination->indexOfSelectedItem(), index) << "the pop-up keeps the chosen paper";
        EXPECT_FALSE(info->usingSuggestedPaper());
        EXPECT_TRUE(info->scaleToFitPaperSize());
        const QString name = paper->paperDict().value(kJWPaperInfoPPDPaperNameKey).toString();
        EXPECT_EQ(mediaName().toStdString(), name.toStdString());
        JWJobAttributes job;
        ASSERT_EQ(JWJobAttributesFromPrintSettings(info->JWPrintSettings(), nullptr, {}, &job), kJWNoErr);
        // Checked before the comparison so that two empty strings cannot pass as a match.
        EXPECT_FALSE(job.value("media").isEmpty());
        EXPECT_EQ(job.value("media"), JWMediaPWGName(name));
        EXPECT_EQ(job.value("print-scaling"), "fit");
    }
}

TEST_F(PaperHandlingPane, PresetSummary)
{
    open("fendrel_mono");
    const QString collate = QStringLiteral("com.zelto.print.PrintSettings.JWCopyCollate");
    const QString mapping = QStringLiteral("com.zelto.print.PageToPaperMappingType");
    const QString media = QStringLiteral("com.zelto.print.PageToPaperMappingMediaName");
    const QString scaleUp = QStringLiteral("com.zelto.print.PageToPaperMappingAllowScalingUp");
    // A part appears only when the preset departs from the default: collate true adds nothing,
    // false adds "Collation Off". With mapping 2, the destination paper is named too; with mapping
    // 1 the same media key is left out. The scale-up key reads inverted, so 0 gives "Scale Down
    // Only: On" and 1 gives "Off".
    const struct {
        QVariantMap preset;
        QString summary;
    } cases[] = {
        {{}, QString()},
        {{{collate, true}}, QString()},
        {{{collate, false}, {"page-set", "odd"}}, "Paper Handling: Collation Off • Sheets: Odd"},
        {{{"page-set", "even"}, {"OutputOrder", "Reverse"}}, "Paper Handling: Sheets: Even • Output Order: Reverse"},
        {{{"OutputOrder", "Normal"}}, "Paper Handling: Output Order: Normal"},
        {{{mapping, 2}}, "Paper Handling: Scale To Fit: On"},
        {{{mapping, 2}, {media, "iso_a5_148x210mm"}, {scaleUp, 0}},
         "Paper Handling: Scale To Fit: On • Destination paper: iso_a5_148x210mm • Scale Down Only: On"},
        {{{mapping, 1}, {media, "iso_a5_148x210mm"}, {scaleUp, 1}}, "Paper Handling: Scale Down Only: Off"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pane->presetSummaryForPaperHandlingOptions(c.preset), c.summary)
            << QVariant(c.preset).toString().toStdString();
}

TEST_F(PaperHandlingPane, InsideApplicationsThatCollateThemselves)
{
    // The main bundle is shared by the whole process, so its identifier is kept here and put back
    // after the loop for the tests that follow.
    const QString original = HXBundle::mainBundle() ? HXBundle::mainBundle()->bundleIdentifier() : QString();
    for (const char *app : {"com.microsoft.Word", "com.microsoft.Excel"}) {
        // Set before open(), so that the pane is made and given its print info inside that
        // application.
        HXBundle::setMainBundle(QString::fromLatin1(app));
        open("fendrel_mono");
        const bool word = QLatin1String(app) == QLatin1String("com.microsoft.Word");
        EXPECT_FALSE(shown(pane->collatePagesViewController()->view())) << app;
        // Both applications hide the collate row, but only Word also changes the layout:
        // pagesToPrintStacked() is false for Word and true for Excel.
        EXPECT_EQ(pane->pagesToPrintStacked(), !word) << app;
        EXPECT_TRUE(pane->summaryTextField()->text().contains("All Sheets")) << app;
    }
    HXBundle::setMainBundle(original);
}

} // namespace
