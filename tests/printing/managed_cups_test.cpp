// Against the private scheduler: the administrator authorization it grants, the page format's
// margins taken from a printer's PPD, and sessions holding real queues.
#include "printing/JWManagedPrinting.h"
#include "printing/JWPageFormat.h"
#include "printing/JWPaper.h"
#include "printing/JWPrinter.h"
#include "printing/JWSession.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

using fendrel::test::PrintSystem;

struct CupsFixture : ::testing::Test {
    void SetUp() override
    {
        fendrel::test::ensureApp();
        ASSERT_TRUE(PrintSystem::use()) << "the private printing system is not running";
    }
};

TEST_F(CupsFixture, TheSchedulerGrantsTheAuthorizationOffTheMainThread)
{
    EXPECT_EQ(ZNWAuthorizePrintAdminSync(), kJWParamErr) << "never blocks the main thread";

    // The private scheduler's policy admits every local request, so the right is granted, and the
    // completion comes back on the main thread.
    std::atomic<bool> onMain{false};
    JWStatus result = -1;
    bool done = false;
    ZNWAuthorizePrintAdmin(kZNWPrintAdminRight, nullptr, [&](JWStatus st) {
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        result = st;
        done = true;
    });
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return done; }, 30000));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(result, kJWNoErr);

    // A completion whose context is gone is dropped.
    bool called = false;
    auto *context = new QObject;
    ZNWAuthorizePrintAdmin(kZNWPrintAdminRight, context, [&](JWStatus) { called = true; });
    delete context;
    fendrel::test::processEventsFor(1500);
    EXPECT_FALSE(called);
}

TEST_F(CupsFixture, AnUnreachableSchedulerIsNotAnAuthorization)
{
    const QByteArray saved = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", "/nonexistent/fendrel-no-scheduler.sock");
    // A thread of its own reads the server name afresh (libcups keeps it per thread).
    JWStatus result = kJWNoErr;
    std::thread worker([&] { result = ZNWAuthorizePrintAdminSync(); });
    worker.join();
    qputenv("CUPS_SERVER", saved);
    EXPECT_NE(result, kJWNoErr);
}

TEST_F(CupsFixture, PrinterMarginsShapeTheAdjustedRectangles)
{
    JWPrinter printer = JWPrinterCreateFromPrinterID(QStringLiteral("fendrel_mono"));
    ASSERT_NE(printer, nullptr);
    // Letter of no printer, without margins; the queue's PPD gives Letter an imageable area.
    JWPaper paper = nullptr;
    ASSERT_EQ(JWPaperCreate(nullptr, QStringLiteral("Letter"), QStringLiteral("US Letter"), QStringLiteral("Letter"),
                            612, 792, JWRect{0, 0, 0, 0}, &paper), kJWNoErr);
    JWPageFormat format = nullptr;
    ASSERT_EQ(JWPageFormatCreate(&format), kJWNoErr);
    ASSERT_EQ(JWSetPageFormatPaper(format, paper), kJWNoErr);
    JWRect bare;
    JWPageFormatGetAdjustedPageRect(format, &bare);
    EXPECT_EQ(bare, (JWRect{0, 0, 792, 612}));

    ASSERT_EQ(JWPageFormatComputeAdjustedRectsWithPrinter(format, printer), kJWNoErr);
    JWRect page, sheet;
    JWPageFormatGetAdjustedPageRect(format, &page);
    JWPageFormatGetAdjustedPaperRect(format, &sheet);
    EXPECT_LT(page.right, 612) << "the printer's margins narrow the page";
    EXPECT_LT(page.bottom, 792);
    EXPECT_LT(sheet.top, 0);
    EXPECT_LT(sheet.left, 0);
    EXPECT_NEAR(sheet.bottom - sheet.top, 792, 0.01);
    EXPECT_NEAR(sheet.right - sheet.left, 612, 0.01);

    // The session validates against its current printer in the same way.
    JWPrintSession session = nullptr;
    JWSessionCreate(&session);
    JWPageFormatComputeAdjustedRectsWithPrinter(format, nullptr);
    JWSessionSetCurrentJWPrinter(session, printer);
    bool changed = false;
    ASSERT_EQ(JWSessionValidatePageFormat(session, format, &changed), kJWNoErr);
    EXPECT_TRUE(changed);
    JWRect validated;
    JWPageFormatGetAdjustedPageRect(format, &validated);
    EXPECT_EQ(validated, page);

    JWSessionRelease(session);
    JWRelease(format);
    JWRelease(paper);
    JWRelease(printer);
}

} // namespace
