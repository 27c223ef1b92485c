// The finishing pane over the private scheduler's queues: the driverless finishing printer
// (templates and staple, punch, fold, trim and booklet options behind a -m everywhere queue) and a
// German PPD whose output bins do not start with "None"; choices made on the real pop-ups, and
// what each apply type leaves in the print settings and in the job the printer receives.
#include "mediafinishing_test_support.h"

#include "panes/JWApplyFinishingsController.h"
#include "panes/JWChoiceKeywords.h"
#include "panes/JWFinishingTemplatesController.h"
#include "panes/JWFinishingsController.h"
#include "panes/JWPrinterFinishingsController.h"

#include "panel/JWOptionPopupItemView.h"
#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXStackView.h"

#include <QLabel>

using namespace mediafinishing;

namespace {

// Each test points a fresh print info at one of the private scheduler's queues, hands it to a
// fresh finishing pane and picks items on the pane's pop-ups. The outcome is read in up to four
// places: the pop-ups and rows, the summary text, the print settings, and the job as the printer
// received it. Some tests change the print info directly instead, to see that the pane follows.
// The queue has to be set before the pane gets the info, which show() takes care of.
const QString kTemplateUsed = QStringLiteral("com.zelto.print.FinishingTemplateUsed");
const QString kOptionsUsed = QStringLiteral("com.zelto.print.FinishingOptionsUsed");

class Finishing : public ::testing::Test {
protected:
    // Connecting to the printing system happens once for the suite. The result is kept in s_ready
    // because each test gets a new fixture object.
    static void SetUpTestSuite()
    {
        s_ready = PrintSystem::use();
        fendrel::test::ensureApp();
        FendrelBundle();
    }
    void SetUp() override
    {
        // A missing printing system fails the test instead of skipping it, and the failed
        // assertion keeps the test body from running.
        ASSERT_TRUE(s_ready) << "the private printing system is not running";
        info = HXPrintInfo::create();
        pane = makePane<JWFinishingsController>("JWFinishingsController", "ui/JWFinishingOptions");
        ASSERT_TRUE(pane);
        ASSERT_TRUE(pane->applyFinishingsController() && pane->finishingTemplatesController() &&
                    pane->printerFinishingController());
    }
    // The assertion in here ends just this function, not the calling test, so after a failed
    // useQueue the pane is left without its print info.
    void show(const char *queue)
    {
        ASSERT_TRUE(useQueue(info, queue)) << queue;
        pane->setPrintInfo(info);
        pane->showExpandedPrintOption(true);
        pane->view()->show();
    }
    JWPopUpButton *apply() const { return pane->applyFinishingsController()->applyFinishingsPopup(); }
    JWPopUpButton *templates() const { return pane->finishingTemplatesController()->finishingsTemplatesPopup(); }
    // Finds a row by its visible title and gives null when the current printer has no such row.
    // Rows can change with the printer, so look one up again after a change of queue instead of
    // keeping the pointer.
    JWOptionPopupItemView *optionRow(const QString &title) const
    {
        for (JWOptionPopupItemView *row : pane->printerFinishingController()->optionRows())
            if (JWPrinterFinishingsController::rowName(row) == title)
                return row;
        return nullptr;
    }
    QStringList optionTitles() const
    {
        QStringList out;
        for (JWOptionPopupItemView *row : pane->printerFinishingController()->optionRows())
            out << JWPrinterFinishingsController::rowName(row);
        return out;
    }
    // Asks the stack view for the row's priority, not the widget whether it is visible, so the
    // answer does not depend on a window being on screen.
    bool shown(QWidget *row) const
    {
        return pane->finishingOptionsStackView()->visibilityPriority(row) != HXStackView::VisibilityPriorityNotVisible;
    }
    // A missing text field gives a null string, which fails a comparison with "None" instead of
    // passing for it.
    QString summary() const { return pane->summaryTextField() ? pane->summaryTextField()->text() : QString(); }
    // Reads the settings anew at each call. A key that is not there gives an invalid QVariant,
    // which the tests use to tell a removed record from an empty one.
    QVariant setting(const QString &key) const { return settingsOf(info).value(key); }

    static inline bool s_ready = false;
    std::shared_ptr<HXPrintInfo> info;
    // Declared after info, so the pane is destroyed first and the fixture's print info is still
    // there while it ends its observations.
    std::unique_ptr<JWFinishingsController> pane;
};

TEST_F(Finishing, DriverlessPrinterOffersTemplatesAndItsOptions)
{
    show("fendrel_finishing");
    EXPECT_TRUE(pane->shouldBeShown());
    EXPECT_EQ(titles(apply()), (QStringList{"None", "Finishing Templates", "Printer Options"}));
    EXPECT_EQ(apply()->titleOfSelectedItem(), QStringLiteral("None"));
    // "None" first, then by name in the user's locale.
    EXPECT_EQ(titles(templates()), (QStringList{"None", "Booklet", "Fold in Half", "Staple Top Left", "Trim",
                                                "Two Holes Left", "Two Staples Left"}))
        << qPrintable(titles(templates()).join(u'|'));
    // The printer's list order; booklet is no option of the rows.
    EXPECT_EQ(optionTitles(), (QStringList{"Staple", "Punch", "Output Tray", "Fold", "Trim"}))
        << qPrintable(optionTitles().join(u'|'));
    EXPECT_EQ(optionRow("Staple")->optionPopupButton()->titleOfSelectedItem(), QStringLiteral("None"));
    // With the apply type at "None" neither row is shown, though both already hold their choices.
    EXPECT_FALSE(shown(pane->finishingTemplatesController()->view()));
    EXPECT_FALSE(shown(pane->printerFinishingController()->view()));
    EXPECT_EQ(summary(), QStringLiteral("None"));
}

// The job reaches the printer with exactly what the pane shows: a template, then options, then
// nothing at all.
TEST_F(Finishing, EachApplyTypeSendsOnlyItsOwnKindToThePrinter)
{
    show("fendrel_finishing");
    QTemporaryDir dir;
    const QString document = writeDocument(dir);

    // The three apply types are run through one after another on the same pane and info, so each
    // step also shows that nothing of the step before reaches the job.
    ASSERT_TRUE(choose(apply(), QStringLiteral("Finishing Templates")));
    EXPECT_TRUE(shown(pane->finishingTemplatesController()->view()));
    EXPECT_FALSE(shown(pane->printerFinishingController()->view()));
    ASSERT_TRUE(choose(templates(), QStringLiteral("Staple Top Left")));
    EXPECT_EQ(summary(), QStringLiteral("Finishing Template: Staple Top Left"));
    // The info may hold either spelling, "StapleTopLeft" or "staple-top-left", so it is compared
    // by the keyword rule. The job further down must have the IPP spelling exactly.
    EXPECT_TRUE(JWChoiceKeywords::matches(info->finishingTemplate(), QStringLiteral("staple-top-left")));
    EXPECT_TRUE(JWChoiceKeywords::matches(setting(kTemplateUsed).toString(), QStringLiteral("staple-top-left")));
    auto job = jobAtFinishingPrinter(info, document);
    EXPECT_EQ(job.value("IPP_FINISHINGS_COL"), QStringLiteral("{finishing-template=staple-top-left}"));
    // Two outcomes pass: no finishings attribute at all, or one that says "none". Any other value
    // would mean options were sent along with the template.
    EXPECT_FALSE(job.contains("IPP_FINISHINGS") && job.value("IPP_FINISHINGS") != u"none") << qPrintable(job.value("IPP_FINISHINGS"));

    ASSERT_TRUE(choose(apply(), QStringLiteral("Printer Options")));
    EXPECT_FALSE(shown(pane->finishingTemplatesController()->view()));
    EXPECT_TRUE(shown(pane->printerFinishingController()->view()));
    // Changing the type is enough to drop the template record; no option has been picked yet.
    EXPECT_FALSE(setting(kTemplateUsed).isValid());
    ASSERT_TRUE(choose(optionRow("Staple")->optionPopupButton(), QStringLiteral("Two Staples")));
    ASSERT_TRUE(choose(optionRow("Fold")->optionPopupButton(), QStringLiteral("Half Fold")));
    // The summary follows the order of the rows and leaves out those still at their default, such
    // as Punch and Trim.
    EXPECT_EQ(summary(), QStringLiteral("Staple: Two Staples • Fold: Half Fold"));
    EXPECT_EQ(setting(kOptionsUsed).toString(), summary());
    job = jobAtFinishingPrinter(info, document);
    // The values arrive as one comma-separated string. They are sorted before comparing, so the
    // order in which they are sent does not matter: "fold-half" comes before "staple-dual-left".
    QStringList finishings = job.value("IPP_FINISHINGS").split(u',');
    finishings.sort();
    EXPECT_EQ(finishings, (QStringList{"fold-half", "staple-dual-left"})) << qPrintable(job.value("IPP_FINISHINGS"));
    // The template chosen earlier must not travel with the options.
    EXPECT_FALSE(job.contains("IPP_FINISHINGS_COL")) << qPrintable(job.value("IPP_FINISHINGS_COL"));

    // Going back to "None" has to clear the options record too, and the job must again carry no
    // finishing, though two options were picked a moment ago.
    ASSERT_TRUE(choose(apply(), QStringLiteral("None")));
    EXPECT_FALSE(shown(pane->printerFinishingController()->view()));
    EXPECT_EQ(summary(), QStringLiteral("None"));
    EXPECT_FALSE(setting(kTemplateUsed).isValid());
    EXPECT_FALSE(setting(kOptionsUsed).isValid());
    job = jobAtFinishingPrinter(info, document);
    EXPECT_FALSE(job.contains("IPP_FINISHINGS_COL")) << qPrintable(job.value("IPP_FINISHINGS_COL"));
    EXPECT_TRUE(!job.contains("IPP_FINISHINGS") || job.value("IPP_FINISHINGS") == u"none")
        << qPrintable(job.value("IPP_FINISHINGS"));
}

TEST_F(Finishing, TemplateRecordFollowsWhatIsInForce)
{
    show("fendrel_finishing");
    ASSERT_TRUE(choose(apply(), QStringLiteral("Finishing Templates")));
    // Nothing stored is the "none" template.
    EXPECT_EQ(templates()->titleOfSelectedItem(), QStringLiteral("None"));
    EXPECT_EQ(summary(), QStringLiteral("Finishing Template: None"));
    ASSERT_TRUE(choose(templates(), QStringLiteral("Booklet")));
    EXPECT_TRUE(setting(kTemplateUsed).isValid());
    // Picking "None" stores the keyword "none" as the template, while the record of the template
    // used is removed altogether.
    ASSERT_TRUE(choose(templates(), QStringLiteral("None")));
    EXPECT_EQ(info->finishingTemplate(), QStringLiteral("none"));
    EXPECT_FALSE(setting(kTemplateUsed).isValid());
    // A template set from elsewhere in the other spelling selects its item.
    info->setFinishingTemplate(QStringLiteral("FoldHalf"));
    // Nothing was picked on the pop-up: the pane has to notice the change of the info by itself
    // and match "FoldHalf" to the item for fold-half.
    EXPECT_EQ(templates()->titleOfSelectedItem(), QStringLiteral("Fold in Half"));
    // The printer gets its own keyword for the PPD's spelling.
    QTemporaryDir dir;
    const auto job = jobAtFinishingPrinter(info, writeDocument(dir));
    EXPECT_EQ(job.value("IPP_FINISHINGS_COL"), QStringLiteral("{finishing-template=fold-half}"));
}

TEST_F(Finishing, StoredTypeThePrinterCannotHonourShowsNone)
{
    show("fendrel_kyocera_de");
    // The type is stored directly because this printer's pop-up has no templates item to choose.
    info->setFinishingOptionSelection(kJWApplyFinishingTemplates);
    // No templates: "None" is shown, both rows hide, the summary still comes from the template row
    // and says so.
    EXPECT_EQ(titles(apply()), (QStringList{"None", "Printer Options"}));
    EXPECT_EQ(apply()->titleOfSelectedItem(), QStringLiteral("None"));
    EXPECT_FALSE(shown(pane->finishingTemplatesController()->view()));
    EXPECT_FALSE(shown(pane->printerFinishingController()->view()));
    EXPECT_EQ(summary(), QStringLiteral("Finishing Template: None"));
    // Showing "None" must not write back: the stored type stays as it was, ready for a printer
    // that does have templates.
    EXPECT_EQ(info->finishingOptionSelection(), kJWApplyFinishingTemplates);
}

TEST_F(Finishing, OutputBinsThatDoNotStartWithNone)
{
    show("fendrel_kyocera_de");
    ASSERT_TRUE(choose(apply(), QStringLiteral("Printer Options")));
    EXPECT_EQ(optionTitles(), (QStringList{"Output Tray"}));
    JWPopUpButton *bins = optionRow("Output Tray")->optionPopupButton();
    // The PPD default (its first bin) is shown, by the PPD's German text.
    EXPECT_EQ(bins->titleOfSelectedItem(), QStringLiteral("Obere Ablage (Nach unten)"));
    // A bin is selected, yet the summary says "None", because the default bin is nothing to
    // report. The rule cannot rest on the title, as no bin here is called "None".
    EXPECT_EQ(summary(), QStringLiteral("None"));
    EXPECT_FALSE(setting(kOptionsUsed).isValid());
    ASSERT_TRUE(choose(bins, QStringLiteral("Mailbox 2 (Nach unten)")));
    // The pop-up shows the German text, but the info gets the PPD keyword that belongs to it.
    EXPECT_EQ(info->outputBin(), QStringLiteral("FDMB02"));
    EXPECT_EQ(summary(), QStringLiteral("Output Tray: Mailbox 2 (Nach unten)"));
    EXPECT_EQ(setting(kOptionsUsed).toString(), summary());
    // Back on the first bin: nothing to describe, and no description left behind.
    ASSERT_TRUE(choose(bins, QStringLiteral("Obere Ablage (Nach unten)")));
    EXPECT_EQ(summary(), QStringLiteral("None"));
    EXPECT_FALSE(setting(kOptionsUsed).isValid());
    // A value set from elsewhere in another case selects its choice.
    info->setOutputBin(QStringLiteral("fdmb05"));
    EXPECT_EQ(bins->titleOfSelectedItem(), QStringLiteral("Mailbox 5 (Nach unten)"));
}

// The output trays as a person reads them: the printer's own strings where it has them, else the
// keyword registry's names, never the bare PPD keyword.
TEST_F(Finishing, OutputTraysAreNamedByThePrinterElseByTheRegistry)
{
    const struct {
        const char *queue;
        QStringList trays;
    } rows[] = {
        {"fendrel_finishing", {"Face Down", "Stacker 1", "Stacker 2"}},
        {"fendrel_ipp", {"Top Output Tray", "Rear Output Tray"}},
    };
    for (const auto &r : rows) {
        // Both queues go through the same pane and info, so the second round also checks that the
        // trays of the first printer are replaced.
        show(r.queue);
        ASSERT_TRUE(choose(apply(), QStringLiteral("Printer Options"))) << r.queue;
        ASSERT_NE(optionRow("Output Tray"), nullptr) << r.queue;
        EXPECT_EQ(titles(optionRow("Output Tray")->optionPopupButton()), r.trays) << r.queue;
    }
}

TEST_F(Finishing, APrinterWithoutFinishingEmptiesTheRows)
{
    show("fendrel_finishing");
    // Makes sure there are rows to begin with; otherwise the check for empty rows below would pass
    // without proving anything.
    ASSERT_FALSE(pane->printerFinishingController()->optionRows().isEmpty());
    // Just the info is given the new printer. The pane is not handed the info again, so it has to
    // react to the change itself.
    ASSERT_TRUE(useQueue(info, "fendrel_mono"));
    EXPECT_TRUE(pane->printerFinishingController()->optionRows().isEmpty());
    EXPECT_FALSE(pane->printerFinishingController()->shouldBeShown());
    EXPECT_FALSE(pane->shouldBeShown());
    EXPECT_EQ(titles(apply()), (QStringList{"None"}));
}

TEST_F(Finishing, ReleasedPaneEndsItsObservationsAndNotifications)
{
    // Uses useQueue() instead of show(), so that the observers can be counted before the pane has
    // seen the info.
    auto printer = useQueue(info, "fendrel_finishing");
    ASSERT_TRUE(printer);
    const QStringList infoKeys = {"currentPrinter", "finishingOptionSelection", "finishingTemplate", "stapleFinishing",
                                  "lamintateFinishing", "outputBin"};
    const QStringList printerKeys = {"finishingTemplates", "finishingOptions", "localizableStringsDict"};
    // Gives one count per key, the info's keys first and then the printer's. Comparing whole lists
    // shows a leftover on any single key, which a sum could hide.
    auto counts = [&] {
        QList<int> out;
        for (const QString &k : infoKeys)
            out << info->observerCountForKey(k);
        for (const QString &k : printerKeys)
            out << printer->observerCountForKey(k);
        return out;
    };
    const QList<int> before = counts();
    pane->setPrintInfo(info);
    // The pane must have added observers here, or finding the old counts after its release would
    // mean nothing.
    EXPECT_NE(counts(), before);
    pane.reset();
    EXPECT_EQ(counts(), before);
    // The pane's notifications reach nobody now.
    HXNotificationCenter::defaultCenter().postNotification(QStringLiteral("kJWFinishingsNeedsUpdateNotification"), info.get());
    // This change and the notification above have no expectation of their own: a registration left
    // behind would call into the destroyed pane.
    info->setFinishingOptionSelection(kJWApplyFinishingOptions);
}

TEST_F(Finishing, PresetSummaries)
{
    show("fendrel_finishing");
    // A preset is described from its own keys. Staple comes before Bale although the map sorts
    // "Bale" first, so the order is not the map's. "DualPortrait" is given as "Two Staples", while
    // the template and the output bin appear as their bare keywords. A fold of "None" is still
    // listed, but a template of "none" gives no summary, and neither does a preset with just a
    // media type.
    struct Row {
        QVariantMap preset;
        QString expected; // null: none
    } rows[] = {
        {{{"cupsFinishingTemplate", "none"}}, QString()},
        {{{"cupsFinishingTemplate", "staple-top-left"}}, "Finishing Options: Finishing Template: staple-top-left"},
        {{{"Bale", "Auto"}, {"StapleLocation", "DualPortrait"}},
         "Finishing Options: Printer Options: Staple: Two Staples • Bale: Automatic"},
        {{{"OutputBin", "FaceDown"}, {"FoldType", "None"}},
         "Finishing Options: Printer Options: Fold: None • Output Tray: FaceDown"},
        {{{"MediaType", "Labels"}}, QString()},
    };
    for (const Row &r : rows)
        EXPECT_EQ(pane->presetSummaryForFinishingOptions(r.preset), r.expected)
            << qPrintable(pane->presetSummaryForFinishingOptions(r.preset));
}

} // namespace
