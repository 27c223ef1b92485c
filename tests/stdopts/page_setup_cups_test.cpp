// The page-setup sheet over the private scheduler: its Format For menu read back whole (the
// generic printer, the local queues in the list's order, the settings command; the hidden label
// outlets never show up in it) and the touch-strip twins of its OK and Cancel buttons.
#include "stdopts_test_support.h"

#include "panel/JWFormatForSelectionController.h"
#include "panel/JWPageSetupController.h"
#include "panel/JWPopUpButton.h"
#include "panel/JWPrintPanelEntryPoints.h"
#include "panel/JWPrinterListController.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXButton.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/hx/HXStripdeck.h"
#include "platform/printing/JWPrinter.h"
#include "support/PrintSystem.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QMenu>

using fendrel::test::PrintSystem;
using namespace stdopts;

namespace {

// The menu as text: disabled items in [brackets], separators as "--".
QStringList readMenu(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions()) {
        if (a->isSeparator())
            out << QStringLiteral("--");
        else if (!a->isEnabled())
            out << QStringLiteral("[%1]").arg(a->text());
        else
            out << a->text();
    }
    return out;
}

std::shared_ptr<HXPrinterWrapper> wrap(const char *queue, const std::shared_ptr<HXPrintInfo> &info)
{
    JWPrinter printer = JWPrinterCreateFromPrinterID(QString::fromLatin1(queue));
    if (!printer)
        return nullptr;
    auto wrapper = HXPrinterWrapper::initWithJWPrinter(printer, info);
    JWRelease(printer);
    return wrapper;
}

class PageSetup : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setUpClasses();
        ASSERT_TRUE(PrintSystem::use());
    }

    void SetUp() override
    {
        info = HXPrintInfo::create();
        sheet.reset(qobject_cast<JWPageSetupController *>(JWPrivatePrepareTrellisPageSetupDialog(info.get(), 0)));
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(sheet->pageSetupWindow(), nullptr);
    }

    // The Format For pop-up once the scheduler's queues are in it (the list arrives on a later
    // turn; opening the pop-up rebuilds the menu).
    JWPopUpButton *formatForWithQueues()
    {
        JWPopUpButton *popup = sheet->formatForSelectionController()->printerPopupButton();
        const bool listed = fendrel::test::processEventsUntil([&] {
            popup->popUp();
            popup->menu()->hide();
            return itemOf(popup, "fendrel_mono") != nullptr;
        }, 20000);
        EXPECT_TRUE(listed) << popup->itemTitles().join(u'|').toStdString();
        return popup;
    }

    static QAction *itemOf(JWPopUpButton *popup, const char *queue)
    {
        for (QAction *a : popup->itemArray())
            if (const auto p = JWPrinterSelectionController::printerOfItem(a);
                p && p->printerID() == QLatin1String(queue))
                return a;
        return nullptr;
    }

    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWPageSetupController> sheet;
};

TEST_F(PageSetup, FormatForListsTheGenericPrinterThenTheLocalQueuesThenTheSettings)
{
    JWPopUpButton *popup = formatForWithQueues();
    ASSERT_NE(itemOf(popup, "fendrel_mono"), nullptr);
    const auto local = sheet->formatForSelectionController()->printerListController()->printersWithLocalQueue();
    ASSERT_FALSE(local.isEmpty());

    QStringList expected{QStringLiteral("Any Printer"), QStringLiteral("--")};
    QStringList queues;
    for (const auto &p : local) {
        expected << JWPrinterSelectionController::attributedPrinterName(p->name(), p->location()).string();
        queues << p->printerID();
    }
    expected << QStringLiteral("--") << QStringLiteral("Devicery Settings...");
    // No section header: the local queues stand alone under the generic printer, and the hidden
    // header labels of the description stay out of the menu and out of sight.
    EXPECT_EQ(readMenu(popup->menu()), expected);
    for (const char *queue : {"fendrel_mono", "fendrel_color", "fendrel_op", "fendrel_ipp"})
        EXPECT_TRUE(queues.contains(QLatin1String(queue))) << queue << ": " << queues.join(u' ').toStdString();
    EXPECT_EQ(itemOf(popup, "fendrel_mono")->text(), QStringLiteral("Fendrel Mono (Office 1)"));
    for (const char *label : {"localPrintersLabel", "genericPrinterImage"})
        if (auto *w = sheet->formatForSelectionController()->view()->findChild<QWidget *>(QLatin1String(label)))
            EXPECT_TRUE(w->isHidden()) << label;

    // The selection follows the page-format printer by identity; the generic printer, or a
    // printer the menu does not list, leaves "Any Printer" selected.
    EXPECT_EQ(popup->selectedItem(), popup->itemAtIndex(0));
    const auto currentBefore = info->currentPrinter();
    info->setPageFormatPrinter(JWPrinterSelectionController::printerOfItem(itemOf(popup, "fendrel_color")));
    EXPECT_EQ(popup->selectedItem(), itemOf(popup, "fendrel_color"));
    popup->chooseItem(popup->itemAtIndex(0));
    EXPECT_TRUE(info->pageFormatPrinter()->isGeneric());
    EXPECT_EQ(info->currentPrinter(), currentBefore); // the sheet never changes the current printer
    EXPECT_EQ(popup->selectedItem(), popup->itemAtIndex(0));

    // Rebuilt around a page-format printer it lists, the menu selects that printer's item.
    info->setPageFormatPrinter(wrap("fendrel_op", info));
    popup->popUp();
    popup->menu()->hide();
    EXPECT_EQ(popup->selectedItem(), itemOf(popup, "fendrel_op"));
    EXPECT_EQ(readMenu(popup->menu()), expected);
}

// The application's print info says landscape over a portrait page format: the sheet opens on a
// landscape page, not on Landscape chosen over a portrait-shaped page.
TEST_F(PageSetup, LandscapeOverAPortraitPageFormatShowsALandscapePage)
{
    auto app = HXPrintInfo::create();
    const QSizeF portrait = app->paperSize();
    ASSERT_LT(portrait.width(), portrait.height());
    app->setOrientation(HXPaperOrientationLandscape);
    JWSetOrientation(app->JWPageFormat(), kJWPortrait, false); // the page format left behind
    std::unique_ptr<JWPageSetupController> landscape(
        qobject_cast<JWPageSetupController *>(JWPrivatePrepareTrellisPageSetupDialog(app.get(), 0)));
    ASSERT_NE(landscape, nullptr);
    EXPECT_EQ(app->paperOrientation(), kJWLandscape);
    EXPECT_EQ(app->paperSize(), portrait.transposed());
    const QRectF bounds = JWPageSetupController::orientedImageableBounds(app);
    EXPECT_GT(bounds.width(), bounds.height());
}

// The sheet's page picture shows the scale the user types: the figure on the page grows and
// shrinks with it, the page stays.
TEST_F(PageSetup, ThePagePictureShowsTheScale)
{
    QWidget *window = sheet->pageSetupWindow();
    window->show();
    QApplication::setActiveWindow(window);
    fendrel::test::processEventsFor(50);
    QLabel *figure = sheet->pellimoImageView();
    ASSERT_NE(figure, nullptr);
    auto *field = window->findChild<QLineEdit *>(QStringLiteral("scalingTextField"));
    ASSERT_NE(field, nullptr);
    const auto typeScale = [&](const char *percent) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(percent));
        QTest::keyClick(field, Qt::Key_Tab);
        fendrel::test::processEventsFor(50);
    };
    typeScale("100");
    const QSize full = figure->size();
    const QSize page = sheet->pellimoPaperBox()->size();
    ASSERT_GT(full.width(), 10);
    for (const auto &[percent, factor] : {std::pair{"50", 0.5}, std::pair{"150", 1.5}, std::pair{"100", 1.0}}) {
        typeScale(percent);
        EXPECT_NEAR(info->paperScaling(), factor * 100, 0.5) << percent;
        EXPECT_NEAR(figure->width(), full.width() * factor, 2) << percent;
        EXPECT_NEAR(figure->height(), full.height() * factor, 2) << percent;
        EXPECT_EQ(sheet->pellimoPaperBox()->size(), page) << percent;
    }
}

TEST_F(PageSetup, TheStripTwinsFollowTheSheetsButtonsAndPressThem)
{
    HXStripdeck *bar = sheet->currentStripdeck();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->defaultItemIdentifiers(),
              QStringList({QStringLiteral("com.zelto.print.stripdeck.cancelPrintButtonGroup"),
                           HXStripdeckItemIdentifierOtherItemsProxy}));
    EXPECT_EQ(bar->principalItemIdentifier(), QStringLiteral("com.zelto.print.stripdeck.cancelPrintButtonGroup"));
    EXPECT_EQ(bar->itemForIdentifier(QStringLiteral("com.zelto.print.stripdeck.printButtonItem")), nullptr);
    EXPECT_EQ(sheet->stripdeck(bar, HXStripdeckItemIdentifierOtherItemsProxy), nullptr);

    const QList<HXStripdeckItem *> items = bar->items();
    ASSERT_EQ(items.size(), 1);
    auto *group = qobject_cast<HXStripdeckGroupItem *>(items.first());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->identifier(), kJWStripdeckCancelOKButtonGroup);
    const QList<HXStripdeckItem *> pair = group->items();
    ASSERT_EQ(pair.size(), 2);
    EXPECT_EQ(pair.at(0)->identifier(), QStringLiteral("com.zelto.print.stripdeck.canelButtonItem"));
    EXPECT_EQ(pair.at(1)->identifier(), QStringLiteral("com.zelto.print.stripdeck.printButtonItem"));
    auto *cancelTwin = qobject_cast<HXButton *>(pair.at(0)->view());
    auto *okTwin = qobject_cast<HXButton *>(pair.at(1)->view());
    ASSERT_NE(cancelTwin, nullptr);
    ASSERT_NE(okTwin, nullptr);
    EXPECT_EQ(okTwin->keyEquivalent(), QStringLiteral("\r"));
    EXPECT_EQ(bar->items(), items); // made once, kept by the bar

    const struct {
        HXButton *button, *twin;
    } buttons[] = {{sheet->cancelButton(), cancelTwin}, {sheet->OKButton(), okTwin}};
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.button->objectName().toStdString());
        EXPECT_EQ(b.twin->text(), b.button->text());
        b.button->setTitle(QStringLiteral("Renamed"));
        EXPECT_EQ(b.twin->text(), QStringLiteral("Renamed"));
        b.button->setEnabled(false);
        EXPECT_FALSE(b.twin->isEnabled());
        b.button->setEnabled(true);
        EXPECT_TRUE(b.twin->isEnabled());
    }

    // Pressing the OK twin ends the sheet as its button does.
    okTwin->click();
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return sheet->dismissalCode() >= 0; }));
    EXPECT_EQ(sheet->dismissalCode(), 1);
}



// The figure's ink in the picture of the page: its bounding box in the box's own coordinates.
QRect figureInk(QWidget *box)
{
    const QImage image = box->grab().toImage();
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - 120) < 12 && std::abs(c.green() - 120) < 12 && std::abs(c.blue() - 128) < 12)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// The picture as drawn, in a sheet run twice: the figure grows and shrinks with the scale typed
// (left by Tab or by a click elsewhere) about the page's middle, and a figure larger than the page
// is cut evenly at its edges rather than pinned to a corner; the next run opens on the scale kept.
TEST_F(PageSetup, ThePicturesFigureFollowsTheScaleAboutThePagesMiddle)
{
    int previous = 100;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run ? "second run" : "first run");
        if (run) {
            sheet.reset(qobject_cast<JWPageSetupController *>(JWPrivatePrepareTrellisPageSetupDialog(info.get(), 0)));
            ASSERT_NE(sheet, nullptr);
        }
        HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
        int code = -1;
        QWidget parent;
        parent.show();
        sheet->beginSheet(&parent, [&](int result) { code = result; });
        fendrel::test::processEventsFor(50);
        QWidget *window = sheet->window();
        QWidget *box = sheet->pellimoPaperBox();
        auto *field = window->findChild<QLineEdit *>(QStringLiteral("scalingTextField"));
        JWPopUpButton *elsewhere = sheet->formatForSelectionController()->printerPopupButton();
        ASSERT_TRUE(box && field && elsewhere);
        EXPECT_EQ(info->paperScaling(), previous);
        const QRect opened = figureInk(box);
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_NEAR(opened.center().x(), box->width() / 2, 2) << "as opened";

        QRect atFull;
        const struct {
            const char *typed;
            int percent;
            bool byTab;
        } steps[] = {{"100", 100, true}, {"50", 50, false}, {"200", 200, true}, {"150", 150, false}, {"75", 75, true}};
        for (const auto &step : steps) {
            SCOPED_TRACE(step.typed);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(step.typed));
            if (step.byTab) {
                QTest::keyClick(field, Qt::Key_Tab);
            } else {
                QTest::mouseClick(elsewhere, Qt::LeftButton);
                if (QWidget *menu = QApplication::activePopupWidget())
                    menu->hide();
            }
            fendrel::test::processEventsFor(50);
            ASSERT_EQ(info->paperScaling(), step.percent);
            const QRect ink = figureInk(box);
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_NEAR(ink.center().x(), box->width() / 2, 2) << "off the page's middle: " << ink.left() << ".." << ink.right();
            if (step.percent == 100)
                atFull = ink;
            else if (!atFull.isEmpty() && step.percent <= 150)
                EXPECT_NEAR(ink.width(), atFull.width() * step.percent / 100.0, 4);
            if (step.percent == 200) {
                // Twice the figure: wider than the page, so it meets both side edges.
                EXPECT_LE(ink.left(), 3);
                EXPECT_GE(ink.right(), box->width() - 4);
            }
        }
        previous = info->paperScaling();
        sheet->OKButton()->click();
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return code >= 0; }));
        HXSheetPresenter::setResponder({});
        EXPECT_EQ(code, 1);
    }
}

} // namespace
