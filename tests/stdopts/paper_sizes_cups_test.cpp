// The paper pop-up over the private scheduler's queues (a real PPD, the driverless printer with
// loaded media, a queue that takes custom sizes) read back from its menu, and the page-setup
// sheet through its entry point: Format For, paper, orientation and scale chosen on the real
// widgets, OK ending with 1 and keeping them, Cancel ending with 0 and restoring them.
#include "stdopts_test_support.h"

#include "panel/JWFormatForSelectionController.h"
#include "panel/JWOrientationController.h"
#include "panel/JWPageSetupController.h"
#include "panel/JWPaperSizesController.h"
#include "panel/JWPopUpButton.h"
#include "panel/JWPrintPanelEntryPoints.h"
#include "panel/JWScalingController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPaperSize.h"
#include "model/JWPrintInfoTypes.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWCustomPapers.h"
#include "platform/printing/JWPaper.h"
#include "platform/printing/JWPrinter.h"
#include "presets_pdf/JWCustomPapersWindowController.h"
#include "panel/JWPrintPanelController.h"
#include "panel/JWStandardOptionsSectionController.h"
#include "presets/presets_test_support.h"
#include "support/JobAttributes.h"
#include "support/PanelSetUp.h"
#include "support/PrintSystem.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>

using fendrel::test::PrintSystem;
using namespace stdopts;

namespace {

std::shared_ptr<HXPrinterWrapper> wrap(const char *queue, const std::shared_ptr<HXPrintInfo> &info)
{
    JWPrinter printer = JWPrinterCreateFromPrinterID(QString::fromLatin1(queue));
    if (!printer)
        return nullptr;
    auto wrapper = HXPrinterWrapper::initWithJWPrinter(printer, info);
    JWRelease(printer);
    return wrapper;
}

// The menu as text: headers in [brackets], separators as "--", submenus after "name >".
QStringList readMenu(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions()) {
        if (a->isSeparator())
            out << QStringLiteral("--");
        else if (!a->isEnabled() && !a->menu())
            out << QStringLiteral("[%1]").arg(a->text());
        else if (a->menu())
            out << a->text() + QStringLiteral(" >");
        else
            out << a->text();
    }
    return out;
}

QAction *paperItem(JWPopUpButton *popup, const QString &paperID)
{
    std::function<QAction *(QMenu *)> find = [&](QMenu *menu) -> QAction * {
        for (QAction *a : menu->actions()) {
            if (a->menu()) {
                if (QAction *inner = find(a->menu()))
                    return inner;
            } else if (const auto paper = JWPaperSizesController::paperOfItem(a); paper && paper->paperID() == paperID) {
                return a;
            }
        }
        return nullptr;
    };
    return find(popup->menu());
}

class PaperSizes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setUpClasses();
        ASSERT_TRUE(PrintSystem::use());
    }
    // A paper row listing the papers of the queue (outside the print panel: the page-format printer's).
    std::unique_ptr<JWPaperSizesController> rowFor(const std::shared_ptr<HXPrintInfo> &info, const char *queue)
    {
        auto printer = wrap(queue, info);
        EXPECT_NE(printer, nullptr);
        info->setPageFormatPrinter(printer);
        auto row = std::make_unique<JWPaperSizesController>(QStringLiteral("ui/JWPaperSizes"), FendrelBundle());
        EXPECT_NE(row->view(), nullptr);
        row->setPrintInfo(info);
        return row;
    }
};

TEST_F(PaperSizes, APPDQueueListsItsPapersWithoutHeadersAndFollowsThePaper)
{
    auto info = printInfoWithFlags(kJWPanelOptionPaperSize);
    auto row = rowFor(info, "fendrel_mono");
    const QStringList menu = readMenu(row->paperPopupButton()->menu());
    ASSERT_GE(menu.size(), 4) << menu.join(u'|').toStdString();
    EXPECT_EQ(menu.last(), QStringLiteral("Manage Custom Sizes..."));
    EXPECT_EQ(menu.at(menu.size() - 2), QStringLiteral("--"));
    for (const QString &entry : menu.mid(0, menu.size() - 2)) {
        EXPECT_FALSE(entry.startsWith(u'[')) << entry.toStdString(); // no ready media: no headers
        EXPECT_NE(entry, QStringLiteral("--"));
    }
    QAction *a4 = paperItem(row->paperPopupButton(), QStringLiteral("iso-a4"));
    if (!a4)
        a4 = row->paperPopupButton()->itemWithTitle(menu.filter(QStringLiteral("A4")).value(0));
    ASSERT_NE(a4, nullptr) << menu.join(u'|').toStdString();
    const auto paper = JWPaperSizesController::paperOfItem(a4);
    // The title carries the size; the tool tip the margins.
    EXPECT_TRUE(a4->text().startsWith(paper->paperName() + QStringLiteral("  ")));
    EXPECT_EQ(a4->toolTip(), paper->paperDescriptionString());

    row->paperPopupButton()->chooseItem(a4);
    EXPECT_TRUE(info->paperSizeObject()->isEqualTo(paper));
    EXPECT_EQ(row->paperPopupButton()->selectedItem(), a4);
    EXPECT_EQ(row->summary(), paper->paperName());
    EXPECT_EQ(row->paperTextView()->text(), a4->text());

    // Opening the pop-up rebuilds it around the print info's paper.
    row->paperPopupButton()->popUp();
    row->paperPopupButton()->menu()->hide();
    ASSERT_NE(row->paperPopupButton()->selectedItem(), nullptr);
    EXPECT_TRUE(info->paperSizeObject()->isEqualTo(JWPaperSizesController::paperOfItem(row->paperPopupButton()->selectedItem())));

    // "Manage Custom Sizes..." opens nothing yet and leaves the current paper shown.
    row->paperPopupButton()->chooseItem(row->paperPopupButton()->lastItem());
    EXPECT_TRUE(info->paperSizeObject()->isEqualTo(JWPaperSizesController::paperOfItem(row->paperPopupButton()->selectedItem())));

    // Without the paper option the row is not shown and builds nothing.
    auto hidden = printInfoWithFlags(kJWPanelOptionCopies);
    JWPaperSizesController off(QStringLiteral("ui/JWPaperSizes"), FendrelBundle());
    off.view();
    off.setPrintInfo(hidden);
    EXPECT_FALSE(off.shouldBeShown());
    EXPECT_EQ(off.paperPopupButton()->numberOfItems(), 0);
}

// A row that goes while its custom-size sheet is open (the panel closed under it) takes the sheet
// along, and with it the last hold on the print info.
TEST_F(PaperSizes, ARowGoneWithItsCustomSizeSheetOpenTakesTheSheetAndLetsGoOfThePrintInfo)
{
    HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
    std::weak_ptr<HXPrintInfo> gone;
    QPointer<JWCustomPapersWindowController> sheet;
    QPointer<QWidget> window;
    {
        auto info = printInfoWithFlags(kJWPanelOptionPaperSize);
        auto row = rowFor(info, "fendrel_mono");
        row->view()->show();
        row->paperPopupButton()->chooseItem(row->paperPopupButton()->lastItem());
        sheet = row->customPapersSheet();
        ASSERT_TRUE(sheet);
        window = sheet->window();
        ASSERT_TRUE(window && window->isVisible());
        gone = info;
    }
    fendrel::test::processEventsFor(50);
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(gone.expired());
}

TEST_F(PaperSizes, TheDriverlessPrinterHeadsItsLoadedMediaFirst)
{
    auto info = printInfoWithFlags(kJWPanelOptionPaperSize);
    auto printer = wrap("fendrel_ipp", info);
    ASSERT_NE(printer, nullptr);
    info->setPageFormatPrinter(printer);
    // The printer's information (its ready media among it) arrives in the background.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !printer->readyMedia().isEmpty(); }, 30000));
    JWPaperSizesController row(QStringLiteral("ui/JWPaperSizes"), FendrelBundle());
    row.view();
    row.setPrintInfo(info);
    const QStringList menu = readMenu(row.paperPopupButton()->menu());
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_EQ(menu.first(), QStringLiteral("[Loaded in Printer]")) << menu.join(u'|').toStdString();
    const qsizetype others = menu.indexOf(QStringLiteral("[Other Sizes]"));
    ASSERT_GT(others, 1) << menu.join(u'|').toStdString();
    EXPECT_EQ(menu.at(others - 1), QStringLiteral("--"));
    EXPECT_EQ(others - 1, printer->loadedPapers().size() + 1);
    // The printer's strings name its papers in the pop-up, and in the row's summary once chosen.
    EXPECT_FALSE(menu.filter(QRegularExpression(QStringLiteral("^Business Envelope No\\. 10  "))).isEmpty()) << menu.join(u'|').toStdString();
    QAction *env10 = nullptr;
    for (QAction *a : row.paperPopupButton()->itemArray())
        if (a->text().startsWith(QStringLiteral("Business Envelope No. 10")))
            env10 = a;
    ASSERT_NE(env10, nullptr);
    row.paperPopupButton()->chooseItem(env10);
    EXPECT_TRUE(row.paperPopupButton()->titleOfSelectedItem().startsWith(QStringLiteral("Business Envelope No. 10  ")));
    EXPECT_EQ(row.summary(), QStringLiteral("Business Envelope No. 10"));
    // The same paper as the print info named it before the printer's strings came.
    info->setPaperSizeObject(JWPaperSize::initWithJWPaper(JWPaperSizesController::paperOfItem(env10)->jwPaper(),
                                                          QStringLiteral("Envelope #10"), true));
    EXPECT_TRUE(row.paperPopupButton()->titleOfSelectedItem().startsWith(QStringLiteral("Business Envelope No. 10  ")));
    EXPECT_EQ(row.summary(), QStringLiteral("Business Envelope No. 10")) << "the summary names it as the pop-up does";
    EXPECT_EQ(menu.last(), QStringLiteral("Manage Custom Sizes..."));
}

TEST_F(PaperSizes, CustomPapersComeUnderTheirOwnHeader)
{
    JWPaper custom = nullptr;
    ASSERT_EQ(JWPaperCreateCustom(nullptr, QStringLiteral("8D0E8D52-5A2B-4C7C-9E43-0E0F5CFAE201"),
                                  QStringLiteral("Fendrel Card"), 300, 400, JWRect{10, 10, 10, 10}, &custom),
              kJWNoErr);
    ASSERT_EQ(JWPaperAddToUserPrefs(custom), kJWNoErr);
    auto info = printInfoWithFlags(kJWPanelOptionPaperSize);
    auto row = rowFor(info, "fendrel_custom");
    const QStringList menu = readMenu(row->paperPopupButton()->menu());
    JWPaperRemoveFromUserPrefs(custom);
    JWRelease(custom);
    const qsizetype header = menu.indexOf(QStringLiteral("[Custom Sizes]"));
    ASSERT_GT(header, 0) << menu.join(u'|').toStdString();
    EXPECT_EQ(menu.at(header - 1), QStringLiteral("--"));
    EXPECT_TRUE(menu.at(header + 1).startsWith(QStringLiteral("Fendrel Card  "))) << menu.join(u'|').toStdString();
}

TEST_F(PaperSizes, PageSetupSheetEndsWithOneOnOKAndZeroOnCancel)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        auto info = HXPrintInfo::create();
        const auto paperBefore = info->paperSizeObject();
        HXWindowController *made = JWPrivatePrepareTrellisPageSetupDialog(info.get(), 0x3);
        std::unique_ptr<JWPageSetupController> sheet(qobject_cast<JWPageSetupController *>(made));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(info->panelOptionFlags(), 0x8Cu);
        ASSERT_NE(sheet->pageSetupWindow(), nullptr);
        ASSERT_NE(sheet->formatForSelectionController(), nullptr);

        // Format For: the queues with a local queue, after "Any Printer".
        JWPopUpButton *formatFor = sheet->formatForSelectionController()->printerPopupButton();
        auto monoItem = [&]() -> QAction * {
            for (QAction *a : formatFor->itemArray())
                if (const auto p = JWPrinterSelectionController::printerOfItem(a); p && p->printerID() == QStringLiteral("fendrel_mono"))
                    return a;
            return nullptr;
        };
        // The printer list arrives on a later turn; opening the pop-up rebuilds the menu.
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] {
            formatFor->popUp();
            formatFor->menu()->hide();
            return monoItem() != nullptr;
        }, 20000)) << formatFor->itemTitles().join(u'|').toStdString();
        EXPECT_EQ(formatFor->itemAtIndex(0)->text(), QStringLiteral("Any Printer"));
        EXPECT_TRUE(JWPrinterSelectionController::printerOfItem(formatFor->itemAtIndex(0))->isGeneric());
        EXPECT_EQ(formatFor->itemTitles().last(), QStringLiteral("Devicery Settings..."));
        EXPECT_EQ(formatFor->selectedItem(), formatFor->itemAtIndex(0));
        QAction *mono = monoItem();
        EXPECT_EQ(mono->text(), QStringLiteral("Fendrel Mono (Office 1)"));
        formatFor->chooseItem(mono);
        ASSERT_EQ(info->pageFormatPrinter()->printerID(), QStringLiteral("fendrel_mono"));
        EXPECT_EQ(formatFor->selectedItem(), mono);

        // The paper row now lists that queue's papers.
        JWPopUpButton *papers = sheet->paperSizeViewController()->paperPopupButton();
        QAction *a4 = paperItem(papers, QStringLiteral("iso-a4"));
        if (!a4)
            for (QAction *a : papers->itemArray())
                if (a->text().startsWith(QStringLiteral("A4")))
                    a4 = a;
        ASSERT_NE(a4, nullptr) << papers->itemTitles().join(u'|').toStdString();
        papers->chooseItem(a4);
        const auto chosen = JWPaperSizesController::paperOfItem(a4);
        sheet->orientationViewController()->landscapeRadioButton()->click();
        Q_EMIT sheet->scalingViewController()->scalingTextField()->didBeginEditing();
        typeAndEndEditing(sheet->scalingViewController()->scalingTextField(), QStringLiteral("50"));
        ASSERT_TRUE(info->paperSizeObject()->isEqualTo(chosen));
        ASSERT_EQ(info->paperOrientation(), kJWLandscape);
        ASSERT_EQ(info->paperScaling(), 50);

        // At 50 % the figure takes a third of the box's height (the page is landscape now).
        EXPECT_NEAR(sheet->pellimoHeightContstraint()->constant(), sheet->paperSizeHeightContstraint()->constant() / 3.0, 0.5);

        HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
        int code = -1;
        QWidget parent;
        sheet->beginSheet(&parent, [&](int result) { code = result; });
        // Shown, the sheet holds every row beside the illustration, sized to both.
        fendrel::test::processEventsFor(10);
        for (HXViewController *row : {static_cast<HXViewController *>(sheet->formatForSelectionController()),
                                      static_cast<HXViewController *>(sheet->paperSizeViewController()),
                                      static_cast<HXViewController *>(sheet->orientationViewController()),
                                      static_cast<HXViewController *>(sheet->scalingViewController())}) {
            EXPECT_TRUE(row->view()->isVisible()) << row->view()->objectName().toStdString();
            EXPECT_GT(row->view()->width(), 0);
        }
        QWidget *options = sheet->pageSetupOptionsView();
        const QRect side(sheet->sideView()->mapTo(sheet->window(), QPoint()), sheet->sideView()->size());
        const QRect rows(options->mapTo(sheet->window(), QPoint()), options->size());
        EXPECT_FALSE(side.intersects(rows));
        EXPECT_GE(sheet->window()->width(), sheet->sideView()->width() + options->width());
        (ok ? sheet->OKButton() : sheet->cancelButton())->click();
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return code >= 0; }));
        HXSheetPresenter::setResponder({});
        EXPECT_EQ(code, ok ? 1 : 0);
        EXPECT_EQ(sheet->dismissalCode(), ok ? 1 : 0);
        if (ok) {
            EXPECT_EQ(info->paperOrientation(), kJWLandscape);
            EXPECT_EQ(info->paperScaling(), 50);
            JWPaper paper = nullptr;
            JWGetPageFormatPaper(info->JWPageFormat(), &paper);
            QString id;
            JWPaperGetID(paper, &id);
            EXPECT_EQ(id, chosen->paperID());
        } else {
            EXPECT_EQ(info->paperOrientation(), kJWPortrait);
            EXPECT_EQ(info->paperScaling(), 100);
            EXPECT_TRUE(info->paperSizeObject()->isEqualTo(paperBefore));
        }
        // The panel's private entries are gone either way.
        EXPECT_FALSE(info->dictionaryKeys().contains(QStringLiteral("JWOrigPrintInfoKey")));
        parent.hide();
    }
}

// A job on queue with the print info's settings, as the application prints after the panel;
// answers the media the scheduler read back.
QByteArray mediaOfAJobWith(const char *queue, const std::shared_ptr<HXPrintInfo> &info)
{
    const int jobID = presets_test::printWithSettingsOf(QString::fromLatin1(queue), info);
    return jobID ? fendrel::test::jobAttributes(jobID).value("media") : QByteArray();
}

QString ppdNameOf(const std::shared_ptr<JWPaperSize> &paper)
{
    QString name;
    if (paper)
        JWPaperGetPPDPaperName(paper->jwPaper(), &name);
    return name;
}

// The pop-up shows a paper of the printer's own, selected, with its title: the one the print
// info holds, which is what the job prints on.
void expectShowsOneOfThePrintersPapers(JWPopUpButton *popUp, const std::shared_ptr<HXPrintInfo> &info)
{
    EXPECT_FALSE(popUp->titleOfSelectedItem().isEmpty()) << "a blank pop-up";
    ASSERT_NE(popUp->selectedItem(), nullptr);
    const auto shown = JWPaperSizesController::paperOfItem(popUp->selectedItem());
    ASSERT_NE(shown, nullptr) << popUp->titleOfSelectedItem().toStdString();
    EXPECT_FALSE(shown->isCustomPaper());
    ASSERT_NE(info->paperSizeObject(), nullptr);
    EXPECT_TRUE(info->paperSizeObject()->isEqualTo(shown)) << info->paperSizeObject()->paperName().toStdString()
                                                           << " held, " << shown->paperName().toStdString() << " shown";
}

// A paper of the user's own, current when the printer is one that takes no custom sizes: the
// paper row of the print panel and that of the page-setup sheet show one of the printer's papers
// (never a blank title), and the job prints on it.
TEST_F(PaperSizes, AUsersPaperOnAPrinterWithoutCustomSizesShowsAndPrintsOneItHas)
{
    constexpr const char *kFixed = "fendrel_cp_fixed";
    JWPaper custom = nullptr;
    ASSERT_EQ(JWPaperCreateCustom(nullptr, QStringLiteral("Mine"), QStringLiteral("Mine"), 300, 400, JWRect{}, &custom), kJWNoErr);
    const auto mine = JWPaperSize::initWithJWPaper(custom, QStringLiteral("Mine"), true);
    JWRelease(custom);
    ASSERT_TRUE(mine->isCustomPaper());
    {
        auto fixed = wrap(kFixed, HXPrintInfo::create());
        ASSERT_NE(fixed, nullptr);
        ASSERT_FALSE(fixed->hasCustomPaperSizes());
    }

    // The print panel on the printer, printed from: the media of the job.
    const auto printThroughThePanel = [&](const std::shared_ptr<HXPrintInfo> &info) -> QByteArray {
        auto panel = fendrel::test::openPanelOn(info, QString::fromLatin1(kFixed), 0x1 | 0x2 | 0x4 | 0x8);
        EXPECT_NE(panel, nullptr);
        if (!panel)
            return {};
        panel->panelWindow()->show();
        fendrel::test::processEventsFor(50);
        auto *standard = qobject_cast<JWStandardOptionsSectionController *>(panel->pane(JWPrintPanelController::Role::StandardOptions));
        EXPECT_NE(standard, nullptr);
        if (!standard)
            return {};
        JWPopUpButton *popUp = standard->paperSizeViewController()->paperPopupButton();
        expectShowsOneOfThePrintersPapers(popUp, info);
        // Opening the pop-up rebuilds it around the same paper.
        popUp->popUp();
        popUp->menu()->hide();
        expectShowsOneOfThePrintersPapers(popUp, info);
        panel->printButtonClicked(panel->printButton());
        EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return panel->dismissalCode() == 1; }));
        panel->panelWindow()->hide();
        return mediaOfAJobWith(kFixed, info);
    };

    {
        SCOPED_TRACE("the print panel");
        auto info = HXPrintInfo::create();
        info->setPaperSizeObject(mine);
        ASSERT_TRUE(info->paperSizeObject()->isCustomPaper());
        const QByteArray media = printThroughThePanel(info);
        EXPECT_FALSE(media.isEmpty());
        EXPECT_FALSE(media.startsWith("Custom")) << media.constData();
        EXPECT_EQ(QString::fromUtf8(media), ppdNameOf(info->paperSizeObject()));
    }

    {
        SCOPED_TRACE("the page-setup sheet");
        auto info = HXPrintInfo::create();
        info->setPaperSizeObject(mine);
        std::unique_ptr<JWPageSetupController> sheet(
            qobject_cast<JWPageSetupController *>(JWPrivatePrepareTrellisPageSetupDialog(info.get(), 0x3)));
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(sheet->pageSetupWindow(), nullptr);
        ASSERT_NE(sheet->formatForSelectionController(), nullptr);
        JWPopUpButton *formatFor = sheet->formatForSelectionController()->printerPopupButton();
        auto fixedItem = [&]() -> QAction * {
            for (QAction *a : formatFor->itemArray())
                if (const auto p = JWPrinterSelectionController::printerOfItem(a); p && p->printerID() == QLatin1String(kFixed))
                    return a;
            return nullptr;
        };
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] {
            formatFor->popUp();
            formatFor->menu()->hide();
            return fixedItem() != nullptr;
        }, 20000));
        formatFor->chooseItem(fixedItem());
        ASSERT_EQ(info->pageFormatPrinter()->printerID(), QLatin1String(kFixed));
        JWPopUpButton *popUp = sheet->paperSizeViewController()->paperPopupButton();
        expectShowsOneOfThePrintersPapers(popUp, info);
        HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
        int code = -1;
        QWidget parent;
        sheet->beginSheet(&parent, [&](int result) { code = result; });
        fendrel::test::processEventsFor(10);
        expectShowsOneOfThePrintersPapers(popUp, info);
        sheet->OKButton()->click();
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return code >= 0; }));
        HXSheetPresenter::setResponder({});
        EXPECT_EQ(code, 1);
        JWPaper kept = nullptr;
        JWGetPageFormatPaper(info->JWPageFormat(), &kept);
        QString id;
        JWPaperGetID(kept, &id);
        ASSERT_NE(popUp->selectedItem(), nullptr);
        EXPECT_EQ(id, JWPaperSizesController::paperOfItem(popUp->selectedItem())->paperID()) << "the sheet keeps the paper shown";
        // Printed after the sheet, the panel keeps that paper, and so does the job.
        const QString chosen = info->paperSizeObject()->paperName();
        const QByteArray media = printThroughThePanel(info);
        EXPECT_EQ(info->paperSizeObject()->paperName(), chosen);
        EXPECT_FALSE(media.isEmpty());
        EXPECT_FALSE(media.startsWith("Custom")) << media.constData();
        EXPECT_EQ(QString::fromUtf8(media), ppdNameOf(info->paperSizeObject()));
    }
}

TEST_F(PaperSizes, IllustrationFitsTheSideViewAndSkipsSizelessUpdates)
{
    auto info = HXPrintInfo::create();
    // Letter, portrait.
    JWPaper letter = nullptr;
    ASSERT_EQ(JWPaperCreate(nullptr, QStringLiteral("na-letter"), QStringLiteral("US Letter"), QStringLiteral("Letter"),
                            612, 792, JWRect{18, 18, 18, 18}, &letter),
              kJWNoErr);
    info->setJWPaper(letter);
    JWRelease(letter);
    std::unique_ptr<HXWindowController> made(JWPrivatePrepareTrellisPageSetupDialog(info.get(), 0));
    auto *sheet = qobject_cast<JWPageSetupController *>(made.get());
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->pageSetupWindow(), nullptr);
    sheet->sideView()->setFixedSize(400, 500);
    sheet->updatePellimo();
    EXPECT_EQ(sheet->pellimoPaperSize(), QSizeF(356, 460));
    EXPECT_EQ(sheet->paperSizeWidthContstraint()->constant(), 356);
    EXPECT_EQ(sheet->paperSizeHeightContstraint()->constant(), 460);
    // Two thirds of the box's width at 100 %.
    EXPECT_NEAR(sheet->pellimoWidthContstraint()->constant(), 356 * 0.66666667, 0.01);
    const QRectF area = sheet->pellimoPaperBox()->imageableAreaRect();
    EXPECT_NEAR(area.x(), 18 * 356.0 / 612, 0.01);
    EXPECT_NEAR(area.width(), (612 - 36) * 356.0 / 612, 0.01);
    EXPECT_NEAR(area.height(), (792 - 36) * 460.0 / 792, 0.01);

    // A side view too small to hold a box leaves the illustration as it was.
    sheet->sideView()->setFixedSize(30, 30);
    sheet->updatePellimo();
    EXPECT_EQ(sheet->paperSizeWidthContstraint()->constant(), 356);
    EXPECT_EQ(sheet->pellimoPaperSize(), QSizeF());
}

} // namespace
