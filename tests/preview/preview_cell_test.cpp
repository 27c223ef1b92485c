// The preview cell under the offscreen platform: its badge geometry, veil and checkmark, and the
// pointer rules (badge clicks, long press, control click, right click) read back as notifications.
#include "panel/JWPrintPreviewCell.h"
#include "platform/hx/HXNotificationCenter.h"
#include "support/TestApp.h"

#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Makes the application before any widget member exists.
struct AppFirst {
    // A base class is built before the members of the class that derives from it, so the
    // application exists by the time CellFixture's window and cell are constructed; Qt aborts when
    // a QWidget is made without one.
    AppFirst() { fendrel::test::ensureApp(); }
};

// Hosts one cell in a shown window and collects what the cell posts. Members are destroyed in
// reverse order of declaration: the tokens go before the list their callbacks write to, and the
// cell goes while the window that is its view's parent still exists. Keep that order when adding
// members.
struct CellFixture : AppFirst {
    QWidget window;
    std::unique_ptr<JWPrintPreviewCell> cell = std::make_unique<JWPrintPreviewCell>();
    QList<HXNotification> posted;
    std::vector<HXObservationToken> tokens;

    CellFixture(bool showRange, const QString &badge = QStringLiteral("Page 2 of 9"))
    {
        fendrel::test::ensureApp();
        window.resize(240, 320);
        cell->view()->setParent(&window);
        // The view's 200 x 300 size is what the tests count with: the badge is centred at x = 100
        // and ends at y = 286. Its offset of (20, 10) makes view coordinates differ from window
        // coordinates.
        cell->view()->setGeometry(20, 10, 200, 300);
        // The badge text counts pages from 1 and the index from 0, so "Page 2 of 9" goes with
        // index 1.
        cell->setRepresentedObject(QVariantMap{
            {JWPrintPreviewCell::kPageBadgeKey, badge},
            {JWPrintPreviewCell::kPageIndexKey, 1},
            {JWPrintPreviewCell::kShowRangeSelectionKey, showRange},
        });
        cell->addPageLabelAndImageView(showRange);
        window.show();
        auto &center = HXNotificationCenter::defaultCenter();
        // Both observers are bound to this cell as the sender, and both kinds of notification land
        // in one list in the order they were posted.
        for (const QString &name : {JWPrintPreviewCell::kJWPrintPageRangeChangeActionNotification,
                                    JWPrintPreviewCell::kJWPrintPageShowContextMenuActionNotification})
            tokens.push_back(center.addObserver(name, cell.get(), [this](const HXNotification &n) { posted << n; }));
    }
    QWidget *view() const { return cell->view(); }
    // Measures with the default font at 13 points; the width checks hold only while the badge text
    // is drawn with the same font and size.
    double textWidth(const QString &text) const
    {
        QFont font;
        font.setPointSizeF(13);
        return QFontMetricsF(font).horizontalAdvance(text);
    }
};

} // namespace

TEST(PreviewCell, BadgeVeilAndCheckmarkFollowRangeMembership)
{
    {
        CellFixture f(false);
        EXPECT_FALSE(f.cell->hasCheckmark());
        EXPECT_EQ(f.cell->dimmingAlpha(), 0.0);
        EXPECT_EQ(f.cell->pageBadgeLeadingConstant(), 10);
        // The 40 is the leading constant of 10 plus 30; with the checkmark below, the leading
        // constant of 20 plus 30 gives 50.
        EXPECT_NEAR(f.cell->pageBadgeFrame().width(), f.textWidth("Page 2 of 9") + 40, 0.01);
        EXPECT_EQ(f.cell->pageBadgeFrame().height(), 30);
        EXPECT_EQ(f.cell->pageBadgeFrame().bottom(), 300 - 14) << "14 points above the bottom edge";
        EXPECT_NEAR(f.cell->pageBadgeFrame().center().x(), 100, 0.01);
        EXPECT_EQ(f.cell->pageBadgeText(), QStringLiteral("Page 2 of 9"));
        f.cell->setInRange(false, true);
        EXPECT_EQ(f.cell->dimmingAlpha(), 0.0) << "no veil without range membership shown";
    }
    CellFixture f(true);
    EXPECT_TRUE(f.cell->checkmarkVisible());
    EXPECT_EQ(f.cell->checkmarkSymbolName(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(f.cell->pageBadgeLeadingConstant(), 20);
    EXPECT_NEAR(f.cell->pageBadgeFrame().width(), f.textWidth("Page 2 of 9") + 50, 0.01);
    EXPECT_EQ(f.cell->pageIndex(), 1);
    f.cell->setInRange(false, false);
    EXPECT_EQ(f.cell->dimmingAlpha(), 0.5);
    EXPECT_EQ(f.cell->checkmarkSymbolName(), QStringLiteral("circle"));
    f.cell->setInRange(true, true);
    EXPECT_EQ(f.cell->dimmingAlpha(), 0.0);

    // A refill without membership drops the checkmark and keeps the image view.
    f.cell->setRepresentedObject(QVariantMap{{JWPrintPreviewCell::kPageBadgeKey, QStringLiteral("Sheet 1 of 1")}});
    f.cell->addPageLabelAndImageView(false);
    EXPECT_FALSE(f.cell->hasCheckmark());
    EXPECT_EQ(f.cell->pageBadgeLeadingConstant(), 10);
}

TEST(PreviewCell, BadgeClicksAskToAddOrSkipThePage)
{
    CellFixture f(true);
    const QRectF badge = f.cell->pageBadgeFrame();
    struct Case {
        const char *what;
        QPointF at;
        bool posts;
    };
    // The points pin down how far the clickable area reaches beyond the badge: 8 points still
    // count and 14 no longer do. The one below the badge lies at y = 294, still inside the
    // 300-point view.
    const Case cases[] = {
        {"centre of the badge", badge.center(), true},
        {"8 points left of it", QPointF(badge.left() - 8, badge.center().y()), true},
        {"8 points below it", QPointF(badge.center().x(), badge.bottom() + 8), true},
        {"14 points left of it", QPointF(badge.left() - 14, badge.center().y()), false},
        {"on the image", QPointF(100, 60), false},
    };
    for (const Case &c : cases) {
        f.posted.clear();
        QTest::mousePress(f.view(), Qt::LeftButton, {}, c.at.toPoint());
        QTest::mouseRelease(f.view(), Qt::LeftButton, {}, c.at.toPoint());
        // The list holds menu requests too, so the count also shows that a quick click on the
        // image posts neither kind. Stopping here keeps first() off an empty list.
        ASSERT_EQ(f.posted.size(), c.posts ? 1 : 0) << c.what;
        if (!c.posts)
            continue;
        const HXNotification &n = f.posted.first();
        EXPECT_EQ(n.name, JWPrintPreviewCell::kJWPrintPageRangeChangeActionNotification);
        // The value is the membership asked for, not the present one. Three clicks in a row each
        // carry false, so a click by itself leaves the cell in range; setInRange changes that.
        EXPECT_FALSE(n.userInfo.value(JWPrintPreviewCell::kJWPreviewCellInRangeKey).toBool())
            << c.what << ": a page in range is skipped";
        EXPECT_EQ(qvariant_cast<QObject *>(n.userInfo.value(JWPrintPreviewCell::kJWPrintPanelKey)), &f.window);
    }
    f.posted.clear();
    f.cell->setInRange(false, true);
    QTest::mouseClick(f.view(), Qt::LeftButton, {}, badge.center().toPoint());
    ASSERT_EQ(f.posted.size(), 1);
    EXPECT_TRUE(f.posted.first().userInfo.value(JWPrintPreviewCell::kJWPreviewCellInRangeKey).toBool())
        << "a veiled page is added";
}

TEST(PreviewCell, LongPressControlClickAndRightClickAskForTheMenu)
{
    CellFixture f(true);
    const QPoint image(100, 60);
    // Counts menu requests alone, since range changes are collected in the same list.
    auto menuRequests = [&f] {
        int n = 0;
        for (const HXNotification &p : f.posted)
            n += p.name == JWPrintPreviewCell::kJWPrintPageShowContextMenuActionNotification;
        return n;
    };

    // A short press asks for nothing.
    QTest::mousePress(f.view(), Qt::LeftButton, {}, image);
    EXPECT_TRUE(f.cell->longClickPending()) << "a click on the image starts the long-press timer";
    // The button is held for 200 ms, well under the half second, and the 500 ms after the release
    // bring the total to 700 ms, so a timer the release had failed to stop would have fired by the
    // check.
    fendrel::test::processEventsFor(200);
    QTest::mouseRelease(f.view(), Qt::LeftButton, {}, image);
    fendrel::test::processEventsFor(500);
    EXPECT_EQ(menuRequests(), 0);

    // Held for half a second: the menu, with the event and the window.
    QTest::mousePress(f.view(), Qt::LeftButton, {}, image);
    // Returns as soon as the request arrives; the 2000 ms are only slack for a slow machine.
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return menuRequests() == 1; }, 2000));
    QTest::mouseRelease(f.view(), Qt::LeftButton, {}, image);
    const HXNotification n = f.posted.last();
    const auto event = n.userInfo.value(JWPrintPreviewCell::kJWThumbnailContextMenuEventKey).value<JWThumbnailContextMenuEvent>();
    ASSERT_TRUE(event);
    // The position is in the view's coordinates: in the window's it would be (120, 70).
    EXPECT_EQ(event->position().toPoint(), image);
    EXPECT_EQ(qvariant_cast<QObject *>(n.userInfo.value(JWPrintPreviewCell::kJWPrintPanelKey)), &f.window);

    // Control click and right click: at once.
    f.posted.clear();
    // The count is checked before the release and without running the event loop, so the request
    // has to come from the press itself.
    QTest::mousePress(f.view(), Qt::LeftButton, Qt::ControlModifier, image);
    EXPECT_EQ(menuRequests(), 1);
    QTest::mouseRelease(f.view(), Qt::LeftButton, Qt::ControlModifier, image);
    QTest::mousePress(f.view(), Qt::RightButton, {}, image);
    EXPECT_EQ(menuRequests(), 2);
    QTest::mouseRelease(f.view(), Qt::RightButton, {}, image);
    // Waiting 600 ms outlasts the half second, so a timer started by either press would have
    // raised the count to 3.
    fendrel::test::processEventsFor(600);
    EXPECT_EQ(menuRequests(), 2) << "no long press is left pending";

    // A cell that goes away with its timer pending asks for nothing.
    int late = 0;
    // Names no sender, because the fixture's own observers are tied to the cell that is about to
    // be destroyed.
    HXObservationToken any = HXNotificationCenter::defaultCenter().addObserver(
        JWPrintPreviewCell::kJWPrintPageShowContextMenuActionNotification, nullptr, [&](const HXNotification &) { ++late; });
    // The button is not released, so the long press is still pending when the cell is destroyed;
    // the 700 ms that follow go past the moment it would have fired.
    QTest::mousePress(f.view(), Qt::LeftButton, {}, image);
    f.cell.reset();
    fendrel::test::processEventsFor(700);
    EXPECT_EQ(late, 0);
}
