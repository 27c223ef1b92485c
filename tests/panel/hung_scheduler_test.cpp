// The panel against a scheduler that accepts connections and never answers: window load asks it
// nothing on the main thread (any such request fails the test), the window is usable at once, and
// the printer row says the printers cannot be reached once the list request gives up.
#include "panel/JWPrintPanelController.h"
#include "panel/JWPrinterOptionsSectionController.h"
#include "panel/JWPrinterSelectionController.h"
#include "panel/JWPopUpButton.h"

#include "model/helpers/JWHelpers.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrinter.h"
#include "support/TestApp.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

using Role = JWPrintPanelController::Role;

class HungSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fendrel::test::ensureApp();
        // Accepts and keeps every connection, and never says a word.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *s = server.nextPendingConnection())
                held.append(s);
        });
        qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(server.serverPort()));
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        ASSERT_NE(FendrelBundle(), nullptr);
        JWSetMainThreadRequests(JWMainThreadRequests::Refuse);
        requestsBefore = JWMainThreadRequestCount();
    }
    void TearDown() override { JWSetMainThreadRequests(JWMainThreadRequests::Allow); }

    QTcpServer server;
    QList<QTcpSocket *> held;
    int requestsBefore = 0;
};

TEST_F(HungSchedulerTest, WindowLoadAsksNothingOnTheMainThreadAndStaysUsable)
{
    auto info = HXPrintInfo::create();
    auto panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
    panel->prepareTrellisPrintWindow(info, 0, {});
    ASSERT_NE(panel->panelWindow(), nullptr);
    fendrel::test::processEventsFor(300);
    EXPECT_EQ(JWMainThreadRequestCount(), requestsBefore) << "a scheduler request was made on the main thread";
    // The worker's requests reached the silent scheduler meanwhile.
    EXPECT_FALSE(held.isEmpty());

    auto *section = dynamic_cast<JWPrinterOptionsSectionController *>(panel->pane(Role::PrinterOptions));
    ASSERT_NE(section, nullptr);
    JWPopUpButton *popup = section->printerSelectionController()->printerPopupButton();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleOfSelectedItem(), "No Printer Selected");

    // The list request gives up after the read limit: the row says why it is empty.
    ASSERT_TRUE(fendrel::test::processEventsUntil(
        [&] { return popup->toolTip() == "The printers cannot be reached."; }, 20000));
    EXPECT_EQ(JWMainThreadRequestCount(), requestsBefore);

    // Cancel ends the panel at once.
    panel->canelButtonClicked(nullptr);
    EXPECT_EQ(panel->dismissalCode(), 0);
    EXPECT_EQ(JWMainThreadRequestCount(), requestsBefore);
}

} // namespace
