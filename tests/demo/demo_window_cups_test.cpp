// The demo is what applications copy: it asks the scheduler nothing on the main thread, neither
// for the printer it starts on nor for the queues its window shows.
#include "DemoWindow.h"

#include "panel/JWPageSetupController.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWPrinter.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using fendrel::test::PrintSystem;

namespace {

TEST(DemoWindow, StartsAndListsWithoutAskingTheSchedulerOnTheMainThread)
{
    ASSERT_TRUE(PrintSystem::use());
    fendrel::test::ensureApp();
    PrintSystem::clearUserOptions();
    JWSetMainThreadRequests(JWMainThreadRequests::Refuse);
    const int before = JWMainThreadRequestCount();

    DemoWindow window(QStringLiteral("the test's private scheduler"));
    bool madeDefault = false;
    window.makeDefaultPrinter(QStringLiteral("fendrel_color"), [&] { madeDefault = true; });
    window.reloadPrinters();
    // Each queue's row, its state read too (not "unknown"), as the scheduler answered a worker.
    const bool listed = fendrel::test::processEventsUntil([&] {
        return madeDefault && window.report().contains(QStringLiteral("fendrel_mono |"))
               && window.report().contains(QStringLiteral("| idle"));
    }, 15000);
    const int after = JWMainThreadRequestCount();
    JWSetMainThreadRequests(JWMainThreadRequests::Allow);

    EXPECT_TRUE(listed) << qPrintable(window.report());
    EXPECT_EQ(after, before) << "the demo asked the scheduler on the main thread";
    EXPECT_EQ(ZNWCopyDefaultPrinterName(), QStringLiteral("fendrel_color"));
    PrintSystem::clearUserOptions();
}

// The demo's Page Setup... as a user meets it, twice: the scale typed shows in the page's
// picture, the figure on the page's middle and inside the page at every scale.
TEST(DemoWindow, PageSetupsPictureShowsTheScaleTyped)
{
    ASSERT_TRUE(PrintSystem::use());
    fendrel::test::ensureApp();
    HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
    DemoWindow window(QStringLiteral("the test's private scheduler"));
    window.show();
    for (const char *typed : {"200", "50"}) {
        SCOPED_TRACE(typed);
        int code = -1;
        auto *sheet = qobject_cast<JWPageSetupController *>(window.openPageSetup([&](int result) { code = result; }));
        ASSERT_NE(sheet, nullptr);
        fendrel::test::processEventsFor(50);
        auto *field = sheet->window()->findChild<QLineEdit *>(QStringLiteral("scalingTextField"));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(typed));
        QTest::keyClick(field, Qt::Key_Tab);
        fendrel::test::processEventsFor(50);
        const QRect figure = sheet->pellimoImageView()->geometry();
        const QRect page = sheet->pellimoPaperBox()->rect();
        EXPECT_TRUE(page.contains(figure)) << "the figure runs off the page: " << figure.x() << "," << figure.y() << " " << figure.width() << "x" << figure.height() << " in " << page.width() << "x" << page.height();
        EXPECT_NEAR(figure.center().x(), page.center().x(), 1);
        EXPECT_NEAR(figure.center().y(), page.center().y(), 1);
        const double share = QByteArrayView(typed) == "50" ? 1.0 / 3 : 1.0;
        EXPECT_NEAR(figure.width(), page.width() * share, 2) << "the figure's width at " << typed << " %";
        sheet->OKButton()->click();
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return code >= 0; }));
        EXPECT_EQ(code, 1);
        fendrel::test::processEventsFor(20);
    }
    HXSheetPresenter::setResponder({});
}

} // namespace
