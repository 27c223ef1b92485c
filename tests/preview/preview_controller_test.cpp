// The preview controller under the offscreen platform: page-range editing from the thumbnails
// (badge clicks and the context menu), the layout pop-up, reloads, and drawing driven by the
// visible range.
#include "panel/JWPrintPreviewCell.h"
#include "panel/JWPrintPreviewController.h"
#include "panel/JWPrintPreviewPageFetcher.h"
#include "platform/hx/HXAttributedString.h"
#include "platform/hx/HXNotificationCenter.h"
#include "preview_test_support.h"
#include "support/TestApp.h"

#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace preview_test;

namespace {

// Makes the application before any widget member exists.
struct AppFirst {
    AppFirst() { fendrel::test::ensureApp(); }
};

struct Column : AppFirst {
    Document doc;
    std::shared_ptr<HXPrintInfo> info;
    QWidget window;
    JWPrintPreviewController *controller = new JWPrintPreviewController(&window);

    explicit Column(int64_t pages)
    {
        fendrel::test::ensureApp();
        doc.pageCount = pages;
        info = makePrintInfo(pages);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(controller->view());
        window.resize(240, 560);
        window.show();
        fendrel::test::processEventsFor(10);
        controller->setThumbnailCallbacks(doc.callbacks());
        controller->setPrintInfo(info);
        controller->reloadThumbnails();
    }
    JWPrintPreviewCollectionView *collection() const { return controller->thumbnailCollectionView(); }
    JWPrintPreviewCell *cell(int64_t item) const { return collection()->itemAtIndex(item); }
    QStringList menuTitles(QMenu *menu) const
    {
        QStringList titles;
        for (QAction *a : menu->actions())
            titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return titles;
    }
    void triggerMenuItem(QMenu *menu, const QString &title) const
    {
        for (QAction *a : menu->actions())
            if (a->text() == title) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no menu item " << title.toStdString();
    }
};

// A column as the panel makes it: a long document at four pages a sheet, handed over before the
// window is shown (and before it has a size).
struct UnshownColumn : AppFirst {
    Document doc;
    std::shared_ptr<HXPrintInfo> info;
    QWidget window;
    JWPrintPreviewController *controller = new JWPrintPreviewController(&window);

    explicit UnshownColumn(int64_t pages)
    {
        doc.pageCount = pages;
        info = makePrintInfo(pages);
        info->setNUpRowsColumns({2, 2});
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(controller->view());
    }
    void handOver()
    {
        controller->setThumbnailCallbacks(doc.callbacks());
        controller->setPrintInfo(info);
    }
};

using Ranges = QList<HXRange>;

} // namespace

TEST(PreviewController, RangeOperationsKeepRangesSortedAndDisjoint)
{
    enum Op { Add, Remove, Start, End, All };
    struct Case {
        const char *what;
        Ranges before;
        Op op;
        int64_t page;
        Ranges after;
    };
    const Case cases[] = {
        {"add joins two ranges", {{0, 4}, {5, 3}}, Add, 4, {{0, 8}}},
        {"add before", {{5, 2}}, Add, 2, {{2, 1}, {5, 2}}},
        {"add after", {{5, 2}}, Add, 9, {{5, 2}, {9, 1}}},
        {"add extends at the front", {{5, 2}}, Add, 4, {{4, 3}}},
        {"add to nothing", {}, Add, 3, {{3, 1}}},
        {"add a page already in", {{2, 4}, {8, 1}}, Add, 3, {{2, 4}, {8, 1}}},
        {"add the only page already in", {{8, 1}}, Add, 8, {{8, 1}}},
        {"remove splits", {{0, 10}}, Remove, 3, {{0, 3}, {4, 6}}},
        {"remove the first", {{0, 10}}, Remove, 0, {{1, 9}}},
        {"remove the last", {{0, 10}}, Remove, 9, {{0, 9}}},
        {"remove the only page", {{4, 1}}, Remove, 4, {}},
        {"remove outside", {{0, 3}}, Remove, 5, {{0, 3}}},
        {"start with no ranges", {}, Start, 2, {{2, 8}}},
        {"stop with no ranges", {}, End, 2, {{0, 3}}},
        {"start inside the range", {{1, 6}}, Start, 3, {{3, 4}}},
        {"stop inside the range", {{1, 6}}, End, 3, {{1, 3}}},
        {"start with two ranges", {{0, 2}, {5, 2}}, Start, 3, {{0, 2}, {5, 2}}},
        {"all pages", {{0, 2}, {5, 2}}, All, 0, {{0, 10}}},
    };
    for (const Case &c : cases) {
        Column col(10);
        col.info->setPageRanges(c.before);
        QObject sender;
        sender.setProperty("tag", qlonglong(c.page));
        switch (c.op) {
        case Add: col.controller->addPage(&sender); break;
        case Remove: col.controller->removePage(&sender); break;
        case Start: col.controller->setStartPage(&sender); break;
        case End: col.controller->setEndPage(&sender); break;
        case All: col.controller->addAllPages(&sender); break;
        }
        EXPECT_EQ(col.info->pageRanges(), c.after) << c.what;
    }

    struct Offer {
        Ranges ranges;
        int64_t page;
        bool start, stop, addAll;
    };
    const Offer offers[] = {
        {{{0, 10}}, 3, true, true, false},
        {{{0, 10}}, 0, false, true, false},
        {{{0, 10}}, 9, true, false, false}, // the document's last page is never offered to stop after
        {{{2, 4}}, 1, true, false, true},
        {{{2, 4}}, 5, true, false, true},   // the range's own last page
        {{{0, 2}, {5, 2}}, 5, false, false, true},
        {{}, 4, true, true, true},
    };
    for (const Offer &o : offers) {
        Column col(10);
        col.info->setPageRanges(o.ranges);
        EXPECT_EQ(col.controller->canSetStartPageForPageIndex(o.page), o.start) << o.page;
        EXPECT_EQ(col.controller->canSetEndPageForPageIndex(o.page), o.stop) << o.page;
        EXPECT_EQ(col.controller->canAddAllPages(), o.addAll) << o.page;
    }
}

TEST(PreviewController, ClickingABadgeSkipsOrAddsThatPage)
{
    Column col(10);
    JWPrintPreviewCell *second = col.cell(1);
    ASSERT_NE(second, nullptr) << "the second page is in view";
    EXPECT_EQ(second->pageBadgeText(), QStringLiteral("Page 2 of 10"));
    EXPECT_TRUE(second->checkmarkVisible());
    EXPECT_FALSE(second->thumbnailImage().isNull()) << "composed before it was shown";
    EXPECT_EQ(pageAt(second->thumbnailImage(), 0.5, 0.5), 2);

    QTest::mouseClick(second->view(), Qt::LeftButton, {}, second->pageBadgeFrame().center().toPoint());
    EXPECT_EQ(col.info->pageRanges(), (Ranges{{0, 1}, {2, 8}}));
    ASSERT_NE(col.cell(1), nullptr);
    EXPECT_EQ(col.cell(1)->dimmingAlpha(), 0.5);
    EXPECT_EQ(col.cell(1)->checkmarkSymbolName(), QStringLiteral("circle"));
    EXPECT_EQ(col.cell(0)->dimmingAlpha(), 0.0);
    EXPECT_FALSE(col.controller->thumbnailLayoutView()->isHidden()) << "a partial range shows the layout box";

    JWPrintPreviewCell *again = col.cell(1);
    QTest::mouseClick(again->view(), Qt::LeftButton, {}, again->pageBadgeFrame().center().toPoint());
    EXPECT_EQ(col.info->pageRanges(), (Ranges{{0, 10}}));
    EXPECT_EQ(col.cell(1)->dimmingAlpha(), 0.0);
    EXPECT_TRUE(col.controller->thumbnailLayoutView()->isHidden()) << "the whole document hides it again";

    // A cell's notification that names another window is not this controller's.
    Column other(10);
    HXNotificationCenter::defaultCenter().postNotification(
        JWPrintPreviewCell::kJWPrintPageRangeChangeActionNotification, col.cell(2),
        {{JWPrintPreviewCell::kJWPreviewCellInRangeKey, false},
         {JWPrintPreviewCell::kJWPrintPanelKey, QVariant::fromValue<QObject *>(&other.window)}});
    EXPECT_EQ(col.info->pageRanges(), (Ranges{{0, 10}}));
    EXPECT_EQ(other.info->pageRanges(), (Ranges{{0, 10}}));
}

TEST(PreviewController, ContextMenuOffersWhatThePageAllows)
{
    Column col(10);
    JWPrintPreviewCell *second = col.cell(1);
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second->view(), Qt::RightButton, {}, QPoint(20, 20));
    QMenu *menu = col.controller->contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(col.menuTitles(menu), (QStringList{"Start at Page 2", "Stop after Page 2", "Skip Page 2", "-",
                                                 "Go to First Page", "Go to Last Page"}));
    col.triggerMenuItem(menu, "Skip Page 2");
    EXPECT_EQ(col.info->pageRanges(), (Ranges{{0, 1}, {2, 8}}));

    menu = col.controller->printPageContextMenu(1);
    EXPECT_EQ(col.menuTitles(menu), (QStringList{"Add Page 2", "Print All Pages", "-", "Go to First Page",
                                                 "Go to Last Page"}))
        << "no start or stop with two ranges";
    col.triggerMenuItem(menu, "Add Page 2");
    EXPECT_EQ(col.info->pageRanges(), (Ranges{{0, 10}}));

    menu = col.controller->printPageContextMenu(9);
    EXPECT_EQ(col.menuTitles(menu), (QStringList{"Start at Page 10", "Skip Page 10", "-", "Go to First Page",
                                                 "Go to Last Page"}));
    col.triggerMenuItem(menu, "Start at Page 10");
    EXPECT_EQ(col.info->pageRanges(), (Ranges{{9, 1}}));

    // Go to the last page, then back to the first.
    col.triggerMenuItem(col.controller->printPageContextMenu(0), "Go to Last Page");
    EXPECT_NE(col.cell(9), nullptr);
    EXPECT_EQ(col.cell(0), nullptr);
    col.triggerMenuItem(col.controller->printPageContextMenu(9), "Go to First Page");
    EXPECT_NE(col.cell(0), nullptr);

    // The sheets view offers only the two jumps.
    col.info->setNUpRowsColumns({1, 2});
    ASSERT_TRUE(col.controller->usingSheetsView());
    EXPECT_EQ(col.menuTitles(col.controller->printPageContextMenu(0)),
              (QStringList{"Go to First Page", "Go to Last Page"}));
}

TEST(PreviewController, LayoutPopUpFollowsNUpSelectionAndThePages)
{
    Column col(10);
    QComboBox *popup = col.controller->layoutPopupButton();
    EXPECT_FALSE(col.controller->usingSheetsView());
    EXPECT_TRUE(col.controller->thumbnailLayoutView()->isHidden()) << "all pages, no n-up: nothing to choose";

    col.info->setNUpRowsColumns({2, 2});
    EXPECT_TRUE(col.controller->usingSheetsView());
    EXPECT_EQ(popup->currentIndex(), 1);
    EXPECT_FALSE(col.controller->thumbnailLayoutView()->isHidden());
    ASSERT_EQ(col.collection()->numberOfItems(), 3);
    ASSERT_NE(col.cell(0), nullptr);
    EXPECT_EQ(col.cell(0)->pageBadgeText(), QStringLiteral("Sheet 1 of 3"));
    EXPECT_FALSE(col.cell(0)->hasCheckmark()) << "sheets show no range membership";

    // Back to pages through the pop-up.
    popup->setCurrentIndex(0);
    col.controller->layoutControlSelected(popup);
    EXPECT_FALSE(col.controller->usingSheetsView());
    EXPECT_EQ(col.collection()->numberOfItems(), 10);
    EXPECT_EQ(pageAt(col.cell(1)->thumbnailImage(), 0.5, 0.5), 2);

    // Selection only: the sheets view, the pop-up disabled.
    col.info->setSelectionOnly(true);
    col.info->didChangeValueForKey(QStringLiteral("selectionOnly"));
    EXPECT_TRUE(col.controller->usingSheetsView());
    EXPECT_EQ(popup->currentIndex(), 1);
    EXPECT_FALSE(popup->isEnabled());
}

TEST(PreviewController, RedrawsOnlyWhenThePictureChanges)
{
    Column col(3);
    ASSERT_FALSE(col.doc.drawn.isEmpty());
    col.doc.drawn.clear();
    col.info->setWatermarkLocation(1);
    EXPECT_TRUE(col.doc.drawn.isEmpty()) << "a watermark location without a text changes nothing";

    col.info->setWatermarkText(HXAttributedString(QStringLiteral("DRAFT")));
    EXPECT_FALSE(col.doc.drawn.isEmpty());
    col.doc.drawn.clear();
    col.info->setWatermarkLocation(2);
    EXPECT_FALSE(col.doc.drawn.isEmpty());

    // The reload notification about this print info redraws; about another one it does not.
    col.doc.drawn.clear();
    auto otherInfo = makePrintInfo(3);
    HXNotificationCenter::defaultCenter().postNotification(JWPrintPreviewController::kJWPreviewReloadThumbnailNotification,
                                                          otherInfo.get());
    EXPECT_TRUE(col.doc.drawn.isEmpty());
    HXNotificationCenter::defaultCenter().postNotification(JWPrintPreviewController::kJWPreviewReloadThumbnailNotification,
                                                          col.info.get());
    EXPECT_FALSE(col.doc.drawn.isEmpty());
}

// Each cell stands on a faint shadow just outside its edges, 2 points higher than the cell, on
// the column's background; it moves with the cell as the column scrolls.
TEST(PreviewController, CellsStandOnAFaintShadowThatFollowsThemAsTheColumnScrolls)
{
    Column col(10);
    JWPrintPreviewCollectionView *view = col.collection();
    ASSERT_NE(col.cell(0), nullptr);
    const auto probe = [&](int64_t item) {
        fendrel::test::processEventsFor(20);
        const QImage shot = view->viewport()->grab().toImage();
        const QRect frame = col.cell(item)->view()->geometry();
        const int x = frame.center().x();
        struct Probe {
            int background, aboveTop, belowBottom, beside;
        };
        const auto grey = [&](int px, int py) { return qGray(shot.pixel(std::clamp(px, 0, shot.width() - 1), std::clamp(py, 0, shot.height() - 1))); };
        return Probe{grey(x, frame.top() - 12), grey(x, frame.top() - 2), grey(x, frame.bottom() + 2), grey(frame.right() + 2, frame.center().y())};
    };
    for (int64_t item : {int64_t(0), int64_t(9)}) {
        if (item == 9)
            col.controller->jumpToLastPage();
        ASSERT_NE(col.cell(item), nullptr) << item;
        const auto p = probe(item);
        EXPECT_LT(p.aboveTop, p.background) << item << ": a shadow above the cell";
        EXPECT_GT(p.aboveTop, p.background - 20) << item << ": a faint one";
        EXPECT_LT(p.beside, p.background) << item << ": and beside it";
        EXPECT_LE(p.aboveTop, p.belowBottom) << item << ": the shadow stands higher than the cell";
    }
}

TEST(PreviewController, OnePageDocumentShowsNoRangeMembership)
{
    Column col(1);
    ASSERT_EQ(col.collection()->numberOfItems(), 1);
    JWPrintPreviewCell *only = col.cell(0);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->pageBadgeText(), QStringLiteral("Page 1 of 1"));
    EXPECT_FALSE(only->hasCheckmark());
    EXPECT_EQ(only->dimmingAlpha(), 0.0);
}

// A column not on screen yet (the panel prepares its window before showing it, and reloads the
// preview as it applies the printer's settings) asks the application for no page; once shown,
// the pages in view are drawn, at the size the column has then.
TEST(PreviewController, AColumnNotYetShownDrawsNothingUntilItIsShown)
{
    UnshownColumn column(10000);
    Document &doc = column.doc;
    auto &info = column.info;
    QWidget &window = column.window;
    JWPrintPreviewController *controller = column.controller;
    window.resize(240, 560);
    column.handOver();
    controller->reloadThumbnails();
    info->setWatermarkText(HXAttributedString(QStringLiteral("DRAFT")));
    controller->reloadThumbnails();
    fendrel::test::processEventsFor(20);
    EXPECT_TRUE(doc.drawn.isEmpty()) << doc.drawn.size() << " pages drawn for a column nobody sees";

    window.show();
    JWPrintPreviewCollectionView *collection = controller->thumbnailCollectionView();
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] {
        const QList<JWPrintPreviewCell *> cells = collection->visibleItems();
        return !cells.isEmpty() && std::all_of(cells.begin(), cells.end(), [](auto *c) { return !c->thumbnailImage().isNull(); });
    }, 5000));
    const QList<int64_t> visible = collection->indexPathsForVisibleItems();
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_EQ(visible.first(), 0);
    // Four pages a sheet: the sheets in view and the few just ahead, each drawn once.
    EXPECT_LE(doc.drawn.size(), 4 * (visible.size() + collection->prefetchMargin()));
    EXPECT_EQ(QSet<int64_t>(doc.drawn.begin(), doc.drawn.end()).size(), doc.drawn.size()) << "a page was drawn twice";
    EXPECT_EQ(collection->itemAtIndex(0)->thumbnailImage().deviceIndependentSize(), controller->previewPageSize());
}

TEST(PreviewController, OnlyPagesAboutToBeShownAreDrawn)
{
    Column col(200);
    ASSERT_EQ(col.collection()->numberOfItems(), 200);
    const QList<int64_t> visible = col.collection()->indexPathsForVisibleItems();
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_LE(col.doc.drawn.size(), visible.size() + col.collection()->prefetchMargin());
    EXPECT_TRUE(col.doc.drawn.contains(visible.first()));
    EXPECT_FALSE(col.doc.drawn.contains(199));

    col.controller->jumpToLastPage();
    EXPECT_TRUE(col.doc.drawn.contains(199));
    ASSERT_NE(col.cell(199), nullptr);
    EXPECT_EQ(pageAt(col.cell(199)->thumbnailImage(), 0.5, 0.5), 199 % 12 + 1);
    EXPECT_EQ(col.cell(199)->pageBadgeText(), QStringLiteral("Page 200 of 200"));
    EXPECT_FALSE(col.cell(199)->thumbnailImage().isNull());
    EXPECT_LE(col.controller->pageFetcher()->cachedSheetImageCount(), col.controller->pageFetcher()->sheetImageCacheLimit());
}

// The pages in view are drawn and painted first; the application is asked for the pages just
// ahead only after that paint, so a long document's first screen does not wait for them.
TEST(PreviewController, PagesAheadAreDrawnAfterThePagesInViewArePainted)
{
    Column col(200);
    const QList<int64_t> visible = col.collection()->indexPathsForVisibleItems();
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_EQ(col.doc.drawn, visible) << "nothing ahead before the first paint";

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    col.collection()->viewport()->installEventFilter(&counter);
    QMap<int64_t, int> paintsBefore;
    col.doc.drawPage = [&](int64_t page, DVContextRef, const DVRect &) { paintsBefore[page] = counter.paints; };
    col.collection()->viewport()->update();
    const int64_t ahead = visible.last() + 1;
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return col.doc.drawn.contains(ahead); }));
    EXPECT_GE(paintsBefore.value(ahead), 1);
    EXPECT_TRUE(col.doc.drawn.contains(visible.last() + col.collection()->prefetchMargin()));
    EXPECT_FALSE(col.doc.drawn.contains(visible.last() + col.collection()->prefetchMargin() + 1));
}

// The panel hands the preview its print info (page count already set) before the column is laid
// out or shown, and never asks for a reload itself: the column's first size must bring the
// visible thumbnails, and a later size must redraw them to fit.
TEST(PreviewController, FirstShowingDrawsTheVisiblePagesAndFollowsTheColumnSize)
{
    fendrel::test::ensureApp();
    Document doc;
    doc.pageCount = 4;
    auto info = makePrintInfo(4);
    QWidget window;
    auto *controller = new JWPrintPreviewController(&window);
    controller->setThumbnailCallbacks(doc.callbacks());
    controller->setPrintInfo(info);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(controller->view());
    fendrel::test::processEventsFor(10);
    EXPECT_TRUE(doc.drawn.isEmpty()) << "nothing is drawn for a column that is not shown";

    window.resize(240, 560);
    window.show();
    fendrel::test::processEventsFor(20);
    JWPrintPreviewCollectionView *collection = controller->thumbnailCollectionView();
    ASSERT_EQ(collection->numberOfItems(), 4);
    ASSERT_NE(collection->itemAtIndex(0), nullptr);
    const QImage first = collection->itemAtIndex(0)->thumbnailImage();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(pageAt(first, 0.5, 0.5), 1);
    EXPECT_EQ(collection->itemAtIndex(0)->pageBadgeText(), QStringLiteral("Page 1 of 4"));

    const QSizeF before = controller->pageFetcher()->previewPageSize();
    doc.drawn.clear();
    window.resize(360, 760);
    fendrel::test::processEventsFor(20);
    const QSizeF after = controller->pageFetcher()->previewPageSize();
    EXPECT_GT(after.width(), before.width());
    EXPECT_EQ(after, controller->previewPageSize());
    ASSERT_NE(collection->itemAtIndex(0), nullptr);
    const QImage larger = collection->itemAtIndex(0)->thumbnailImage();
    EXPECT_GT(larger.width(), first.width());
    EXPECT_EQ(pageAt(larger, 0.5, 0.5), 1);

    // Every page is drawn at the new size, those below the view once it has been painted.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return doc.drawn.contains(3); }));
    for (qsizetype drawn = -1; drawn != doc.drawn.size();) {
        drawn = doc.drawn.size();
        fendrel::test::processEventsFor(100);
    }

    // The same size again redraws nothing.
    doc.drawn.clear();
    window.resize(360, 760);
    fendrel::test::processEventsFor(20);
    EXPECT_TRUE(doc.drawn.isEmpty());
}

namespace {

bool everyCellInViewHasItsPicture(JWPrintPreviewCollectionView *view)
{
    const QList<JWPrintPreviewCell *> cells = view->visibleItems();
    return !cells.isEmpty()
           && std::all_of(cells.begin(), cells.end(), [](auto *c) { return !c->thumbnailImage().isNull(); });
}

// Counts the timer turns of the collection view's own timers, and records what the view shows
// at its first paint: item -> the page its picture shows at its centre (0: a blank sheet).
struct ViewWatch : QObject {
    JWPrintPreviewCollectionView *view = nullptr;
    int timerTurns = 0;
    QMap<int64_t, int> firstPaint;
    bool painted = false;
    explicit ViewWatch(JWPrintPreviewCollectionView *v) : view(v) { qApp->installEventFilter(this); }
    ~ViewWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Timer && o->parent() == view)
            ++timerTurns;
        if (e->type() == QEvent::Paint && o == view->viewport() && !std::exchange(painted, true))
            for (int64_t item : view->indexPathsForVisibleItems()) {
                const QImage picture = view->itemAtIndex(item)->thumbnailImage();
                firstPaint[item] = picture.isNull() ? 0 : pageAt(picture, 0.5, 0.5);
            }
        return false;
    }
};

void fillWithPageColour(int64_t colourIndex, DVContextRef ctx, const DVRect &rect)
{
    const QColor c = pageColor(colourIndex);
    DVContextSetRGBFillColor(ctx, c.redF(), c.greenF(), c.blueF(), 1);
    DVContextFillRect(ctx, rect);
}

} // namespace

// The panel hands over a long document before its window is first shown. Neither the show nor
// the layout of the window waits for the application's drawing: the sheets in view are drawn
// afterwards, in turns of their own, each once and at the size the column gives; an application
// that draws slowly gets one sheet a turn, never a sheet split over two. A cell whose sheet is
// not drawn yet is a blank sheet.
TEST(PreviewController, TheFirstSheetsAreDrawnInTurnsOfTheirOwnAfterTheShowAndItsLayoutOnceAtTheColumnsSize)
{
    UnshownColumn column(10000);
    Document &doc = column.doc;
    QWidget &window = column.window;
    JWPrintPreviewController *controller = column.controller;
    column.handOver();
    JWPrintPreviewCollectionView *collection = controller->thumbnailCollectionView();
    ViewWatch watch(collection);
    QMap<int64_t, int> turnOfPage;
    doc.drawPage = [&](int64_t page, DVContextRef ctx, const DVRect &rect) {
        turnOfPage[page] = watch.timerTurns;
        QThread::msleep(5); // a sheet of four such pages takes longer than a turn should
        fillWithPageColour(page, ctx, rect);
    };
    window.resize(240, 560);
    window.show();
    // What a window's activation does: its pending layouts, then its queued calls.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_TRUE(doc.drawn.isEmpty()) << doc.drawn.size() << " pages drawn inside the show and its layout";
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return everyCellInViewHasItsPicture(collection); }, 5000));

    const QList<int64_t> visible = collection->indexPathsForVisibleItems();
    ASSERT_GE(visible.size(), 2);
    EXPECT_EQ(visible.first(), 0);
    for (int64_t item : visible) {
        const QImage picture = collection->itemAtIndex(item)->thumbnailImage();
        EXPECT_EQ(picture.deviceIndependentSize(), controller->previewPageSize()) << item;
        EXPECT_EQ(pageAt(picture, 0.25, 0.25), int(4 * item % 12) + 1) << item << ": the sheet's first page";
        EXPECT_GE(turnOfPage.value(4 * item, -1), 1) << "sheet " << item << " drawn in a turn of its own";
        if (item > 0)
            EXPECT_GT(turnOfPage.value(4 * item), turnOfPage.value(4 * item - 4)) << "sheets " << item - 1 << " and " << item << " in one turn";
        EXPECT_EQ(turnOfPage.value(4 * item + 3), turnOfPage.value(4 * item)) << "sheet " << item << " in two turns";
    }
    for (auto it = watch.firstPaint.begin(); it != watch.firstPaint.end(); ++it)
        EXPECT_TRUE(it.value() == 0 || it.value() == int(4 * it.key() % 12) + 1) << it.key() << " at the first paint";
    fendrel::test::processEventsFor(50);
    EXPECT_EQ(QSet<int64_t>(doc.drawn.begin(), doc.drawn.end()).size(), doc.drawn.size()) << "a page was drawn twice";
    EXPECT_LE(doc.drawn.size(), 4 * (visible.size() + 2 * collection->prefetchMargin()));
}

// A column hidden and shown again, its document changed meanwhile, never shows a picture of
// what it showed before, even in the cells it reuses: they are blank sheets until their own
// picture arrives.
TEST(PreviewController, AColumnShownAgainShowsNoPictureOfTheDocumentItShowedBefore)
{
    Column col(200);
    JWPrintPreviewCollectionView *collection = col.collection();
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return everyCellInViewHasItsPicture(collection); }));
    ASSERT_EQ(pageAt(col.cell(0)->thumbnailImage(), 0.5, 0.5), 1);

    col.window.hide();
    // The application's document now starts five pages later.
    col.doc.drawPage = [](int64_t page, DVContextRef ctx, const DVRect &rect) { fillWithPageColour(page + 5, ctx, rect); };
    col.controller->reloadThumbnails();
    fendrel::test::processEventsFor(20);

    ViewWatch watch(collection);
    col.window.show();
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return watch.painted; }));
    ASSERT_FALSE(watch.firstPaint.isEmpty());
    for (auto it = watch.firstPaint.begin(); it != watch.firstPaint.end(); ++it)
        EXPECT_TRUE(it.value() == 0 || it.value() == int((it.key() + 5) % 12) + 1)
            << "item " << it.key() << " shows page colour " << it.value() << " at the first paint";
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] {
        return everyCellInViewHasItsPicture(collection) && pageAt(col.cell(0)->thumbnailImage(), 0.5, 0.5) == 6;
    }));
}

// Scrolling a long document with the wheel fills every cell it brings into view with its own
// sheet, while what the preview keeps stays as small as the view: the sheets around it and a
// few more, with the page recordings they were made from.
TEST(PreviewController, ScrollingALongDocumentFillsTheCellsAndKeepsOnlyTheSheetsNearTheView)
{
    Column col(10000);
    col.info->setNUpRowsColumns({2, 2});
    JWPrintPreviewCollectionView *collection = col.collection();
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] {
        return col.controller->usingSheetsView() && everyCellInViewHasItsPicture(collection);
    }));
    ASSERT_EQ(collection->numberOfItems(), 2500);
    const int64_t near = collection->nearViewItemCount();
    int64_t mostSheets = 0, mostRecordings = 0;
    for (int step = 0; step < 100; ++step) {
        QWheelEvent wheel(QPointF(100, 100), collection->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, -720), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(collection->viewport(), &wheel);
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return everyCellInViewHasItsPicture(collection); })) << step;
        for (int64_t item : collection->indexPathsForVisibleItems())
            ASSERT_EQ(pageAt(collection->itemAtIndex(item)->thumbnailImage(), 0.25, 0.25), int(4 * item % 12) + 1)
                << "step " << step << ", sheet " << item;
        mostSheets = std::max(mostSheets, col.controller->pageFetcher()->cachedSheetImageCount());
        mostRecordings = std::max(mostRecordings, col.controller->pageFetcher()->recordedPageCount());
    }
    EXPECT_GT(collection->indexPathsForVisibleItems().first(), 80) << "the wheel scrolled the column";
    EXPECT_LE(mostSheets, near + 4) << "sheets kept, " << near << " near the view";
    EXPECT_LE(mostRecordings, 4 * (near + 4));
}

// The panel's window changes the column's size once more as it is activated, after its first
// frame, and asks for a reload there; the user resizes it too. Neither that layout nor the
// reload waits for the application's drawing: the cells go on showing their pictures, scaled,
// until those at the new size, drawn in turns of their own, replace them.
TEST(PreviewController, ANewColumnSizeKeepsThePicturesOnScreenUntilTheNewOnesAreDrawnInTurnsOfTheirOwn)
{
    struct Case {
        const char *what;
        QSize windowSize;
        bool panelReloads; // as the panel does after sizing its window
    };
    const Case cases[] = {
        {"the column's own resize and the reload it queues", QSize(360, 760), false},
        {"the panel's reload right after it sizes the window", QSize(300, 900), true},
    };
    for (const Case &c : cases) {
        Column col(200);
        JWPrintPreviewCollectionView *collection = col.collection();
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return everyCellInViewHasItsPicture(collection); })) << c.what;
        fendrel::test::processEventsFor(50);
        const QSizeF before = col.controller->previewPageSize();
        col.doc.drawn.clear();

        col.window.resize(c.windowSize);
        if (c.panelReloads)
            col.controller->reloadThumbnails();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        EXPECT_TRUE(col.doc.drawn.isEmpty()) << c.what << ": " << col.doc.drawn.size() << " pages drawn inside it";
        const QSizeF after = col.controller->previewPageSize();
        ASSERT_NE(after, before) << c.what;
        const QList<int64_t> visible = collection->indexPathsForVisibleItems();
        ASSERT_FALSE(visible.isEmpty()) << c.what;
        for (int64_t item : visible) {
            const QImage shown = collection->itemAtIndex(item)->thumbnailImage();
            ASSERT_FALSE(shown.isNull()) << c.what << ": " << item << " went blank";
            EXPECT_EQ(pageAt(shown, 0.5, 0.5), int(item % 12) + 1) << c.what << ": " << item;
        }

        ASSERT_TRUE(fendrel::test::processEventsUntil([&] {
            const QList<JWPrintPreviewCell *> cells = collection->visibleItems();
            return !cells.isEmpty() && std::all_of(cells.begin(), cells.end(), [&](auto *cell) {
                return cell->thumbnailImage().deviceIndependentSize() == after;
            });
        })) << c.what;
        for (int64_t item : collection->indexPathsForVisibleItems())
            EXPECT_EQ(pageAt(collection->itemAtIndex(item)->thumbnailImage(), 0.5, 0.5), int(item % 12) + 1) << c.what << ": " << item;
        fendrel::test::processEventsFor(50);
        EXPECT_EQ(QSet<int64_t>(col.doc.drawn.begin(), col.doc.drawn.end()).size(), col.doc.drawn.size())
            << c.what << ": a page was drawn twice";
    }
}
