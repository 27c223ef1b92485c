// Remote panes inside the real print panel when their service misbehaves: stopped (SIGSTOP) or
// killed, or a scripted one that never finishes. Print and the options sheet's OK must end,
// printing goes on, Cancel meanwhile frees nothing still in use and leaves no late write behind,
// and one panel's dead service leaves another panel's panes alone.
#include "FakeRemoteService.h"
#include "QueuedInput.h"

#include "extensions/JWBasePDEPlugin.h"
#include "extensions/JWRemotePDE.h"
#include "extensions/JWRemotePDEHost.h"
#include "extensions/JWRemotePDEHostViewController.h"
#include "extensions/JWVendorPrinterOptionsController.h"
#include "extensions/JWVendorPrinterOptionsWindowController.h"
#include "panel/JWPrintPanelController.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "model/HXPrinterWrapper.h"
#include "platform/printing/JWBase.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWPrinter.h"
#include "support/PanelSetUp.h"
#include "support/PrintSystem.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

using namespace fendrel::test;
using Role = JWPrintPanelController::Role;

namespace {

class RemotePaneLifecycle : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(usePrivatePrintingForPanels());
        // Root's panels never look for vendor panels; these stand for an ordinary user's.
        JWVendorPrinterOptionsController::setRunningAsRootCheck([] { return false; });
    }
    static void TearDownTestSuite() { JWVendorPrinterOptionsController::setRunningAsRootCheck(nullptr); }
    void TearDown() override { HXSheetPresenter::setResponder(nullptr); }

    struct Panel {
        QObject scope; // what runs later for this panel ends with it
        std::shared_ptr<HXPrintInfo> info = HXPrintInfo::create();
        std::unique_ptr<JWPrintPanelController> panel;
        QList<int> ended;
        bool freeOnEnd = true;
        JWVendorPrinterOptionsController *pane() const
        {
            return panel ? qobject_cast<JWVendorPrinterOptionsController *>(panel->pane(Role::VendorPrinterOptions)) : nullptr;
        }
        std::shared_ptr<JWRemotePDEHost> host() const { return info->remotePDEHost(); }
        pid_t servicePid() const
        {
            auto h = host();
            return h && h->remoteViewController() ? pid_t(h->remoteViewController()->servicePid()) : 0;
        }
        std::vector<std::shared_ptr<JWRemotePDE>> remotePanes() const
        {
            std::vector<std::shared_ptr<JWRemotePDE>> out;
            if (auto *p = pane())
                for (const auto &plugin : p->pdeList())
                    if (auto remote = std::dynamic_pointer_cast<JWRemotePDE>(plugin))
                        out.push_back(remote);
            return out;
        }
    };

    // A print panel on the vendor queue, whose listed bundle runs in a remote service. As an
    // application does, the panel is freed from the main loop once it has ended.
    std::unique_ptr<Panel> open()
    {
        auto p = std::make_unique<Panel>();
        p->panel = openPanelOn(p->info, QStringLiteral("fendrel_vendor"));
        if (!p->panel || !processEventsUntil([&] { return !p->panel->isBuildingPanes(); }, 15000))
            return nullptr;
        Panel *raw = p.get();
        QObject::connect(p->panel.get(), &JWPrintPanelController::dialogDone, p->panel.get(), [raw](int code) {
            raw->ended.append(code);
            if (raw->freeOnEnd)
                QTimer::singleShot(0, &raw->scope, [raw] { raw->panel.reset(); });
        });
        return p;
    }

    // A panel made for the vendor queue whose window is not loaded yet: the test starts it.
    static std::unique_ptr<Panel> unopened()
    {
        auto p = std::make_unique<Panel>();
        if (!setApplicationPrinter(p->info, QStringLiteral("fendrel_vendor")))
            return nullptr;
        p->panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
        return p;
    }
    // The service launcher a test sets goes with it.
    struct LauncherScope {
        ~LauncherScope() { HXRemoteViewController::setServiceLauncher({}); }
    };

    static void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(RemotePaneLifecycle, PrintWithAStoppedServiceEndsThePaneTellsTheUserAndPrints)
{
    auto p = open();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->remotePanes().size(), 1u) << "the vendor's panel runs remotely";
    const pid_t pid = p->servicePid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGSTOP);
    click(p->panel->printButton());
    ASSERT_TRUE(processEventsUntil([&] { return !p->ended.isEmpty(); }, 20000)) << "Print never ended";
    EXPECT_EQ(p->ended, QList<int>{1}) << "printing goes on";
    EXPECT_TRUE(processEventsUntil([pid] { return ::kill(pid, 0) != 0; }, 5000)) << "the hung service is ended";
    if (::kill(pid, 0) == 0)
        ::kill(pid, SIGKILL);
}

// While Print waits for the stopped service's reply (up to its deadline), the panel still takes
// the user's input: a Cancel the window system queued meanwhile is handled at once, and ends the
// panel, once, when the check's frame has returned.
TEST_F(RemotePaneLifecycle, PrintWithAStoppedServiceStillTakesTheUsersCancel)
{
    auto p = open();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->remotePanes().size(), 1u);
    QDialog *window = p->panel->panelWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const pid_t pid = p->servicePid();
    ASSERT_GT(pid, 0);
    QElapsedTimer clock;
    qint64 cancelledAt = -1;
    QObject::connect(p->panel->cancelButton(), &QAbstractButton::clicked, &p->scope, [&] { cancelledAt = clock.elapsed(); });
    ::kill(pid, SIGSTOP);
    ASSERT_TRUE(queueClick(p->panel->cancelButton()));
    clock.start();
    click(p->panel->printButton());
    ASSERT_TRUE(processEventsUntil([&] { return !p->panel; }, 20000)) << "the panel never ended";
    EXPECT_GE(cancelledAt, 0);
    EXPECT_LT(cancelledAt, 1000) << "the click waited for the service's deadline (2 s)";
    EXPECT_EQ(p->ended, QList<int>{0}) << "Cancel ends the panel, once; nothing is printed";
    if (::kill(pid, 0) == 0)
        ::kill(pid, SIGKILL);
}

TEST_F(RemotePaneLifecycle, AServiceThatNeverFinishesIsLetGoAndThePaneSaysSo)
{
    FakeService fake;
    fake.script = [](const QVariantMap &m, const HXRemoteConnection::Replier &reply) {
        if (m.value(HostMessage) != ShouldPrint)
            return false;
        reply(nullptr); // taken, never finished
        return true;
    };
    auto p = open();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->remotePanes().size(), 2u);
    p->freeOnEnd = false;
    click(p->panel->printButton());
    ASSERT_TRUE(processEventsUntil([&] { return !p->ended.isEmpty(); }, 20000));
    EXPECT_EQ(p->ended, QList<int>{1}) << "printing goes on";
    EXPECT_TRUE(processEventsUntil([&] { return p->pane()->serviceEndedNote() != nullptr; }, 2000)) << "the user is told";
    EXPECT_TRUE(p->remotePanes().empty()) << "the panes of the dead service are let go";
    EXPECT_EQ(fake.messagesNamed(ShouldPrint).size(), 1) << "the second panel's check never went to the dead service";
}

TEST_F(RemotePaneLifecycle, CancelDuringThePrintCheckEndsThePanelOnlyAfterTheCheckAndASecondPrintIsIgnored)
{
    FakeService fake;
    QList<QString> pending;
    fake.script = [&](const QVariantMap &m, const HXRemoteConnection::Replier &reply) {
        if (m.value(HostMessage) != ShouldPrint)
            return false;
        reply(nullptr);
        pending.append(m.value(PDEID).toString());
        return true;
    };
    auto p = open();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->remotePanes().size(), 2u);
    Panel *raw = p.get();
    // While the first panel decides: Print again, then Cancel (the application frees the panel
    // once it has ended), then the service says yes.
    QObject scope; // nothing of this test runs after it
    QTimer::singleShot(200, &scope, [raw] { QTest::mouseClick(raw->panel->printButton(), Qt::LeftButton); });
    QTimer::singleShot(400, &scope, [raw] { QTest::mouseClick(raw->panel->cancelButton(), Qt::LeftButton); });
    QTimer::singleShot(600, &scope, [&] {
        for (const QString &id : {QStringLiteral("A"), QStringLiteral("B")})
            fake.connection->call({{RemotePDEMessage, AsyncMessageFinished}, {PDEID, id}, {ReplyBOOLKey, true}});
    });
    click(p->panel->printButton());
    EXPECT_TRUE(processEventsUntil([&] { return !p->panel; }, 5000)) << "the application freed the panel";
    EXPECT_EQ(p->ended, QList<int>{0}) << "Cancel ends it, once, after the check's frame returned";
    EXPECT_EQ(pending, QList<QString>{"A"}) << "the second Print started no second check, the ended panel no further one";
}

TEST_F(RemotePaneLifecycle, CancelWhileTheSheetsWriteWaitsDiscardsTheLateWrite)
{
    const QString key = QStringLiteral("com.fendrel.sample.Late");
    FakeService fake;
    fake.script = [&](const QVariantMap &m, const HXRemoteConnection::Replier &reply) {
        if (m.value(HostMessage) != WriteValues)
            return false;
        reply(nullptr);
        const QString id = m.value(PDEID).toString();
        QTimer::singleShot(500, fake.connection.data(), [&, id] {
            fake.connection->call({{RemotePDEMessage, PrintSettingsSetValue},
                                   {JWDictKeyValue, QVariantMap{{kJWPrintSettingsKeyKey, key}, {kJWPrintSettingsValueKey, "late"}}}});
            fake.connection->call({{RemotePDEMessage, AsyncMessageFinished}, {PDEID, id}, {ReplyOSStatusKey, 0}});
        });
        return true;
    };
    HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
    auto p = open();
    ASSERT_TRUE(p);
    JWVendorPrinterOptionsController *pane = p->pane();
    ASSERT_TRUE(pane);
    JWVendorPrintOption *remoteRow = nullptr;
    for (JWVendorPrintOption *row : pane->vendorPrintOptions())
        if (row->titleTextField()->text() == QLatin1String("Panel A"))
            remoteRow = row;
    ASSERT_TRUE(remoteRow);
    click(remoteRow->showVendorPDEButton());
    JWVendorPrinterOptionsWindowController *sheet = pane->vendorPrinterOptionsWindowController();
    ASSERT_TRUE(sheet->isSheetShown());
    auto *ok = sheet->dialog()->findChild<QPushButton *>(QStringLiteral("okayButton"));
    auto *cancel = sheet->dialog()->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    QTimer::singleShot(100, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); }); // ignored: a write waits
    QTimer::singleShot(200, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    click(ok);
    EXPECT_FALSE(sheet->isSheetShown());
    EXPECT_EQ(fake.messagesNamed(WriteValues).size(), 1);
    QVariant value;
    JWPrintSettingsGetValue(p->info->JWPrintSettings(), key, &value);
    EXPECT_FALSE(value.isValid()) << "the write landed after Cancel: " << value.toString().toStdString();
}

// The vendor pane's first load waits for its service to connect. A Cancel the window system
// queued before that wait began ends the panel, and the application frees it: nothing of the
// freed panel runs once the wait is over, and the Cancel is not lost.
TEST_F(RemotePaneLifecycle, CancelWhileTheFirstLoadWaitsForItsServiceFreesNothingInUse)
{
    const LauncherScope launcherScope;
    auto p = unopened();
    ASSERT_TRUE(p);
    Panel *raw = p.get();
    QElapsedTimer clock;
    clock.start();
    qint64 launchedAt = -1, cancelledAt = -1, endedAt = -1;
    QObject::connect(p->panel.get(), &JWPrintPanelController::dialogDone, p->panel.get(), [raw, &clock, &endedAt](int code) {
        raw->ended.append(code);
        endedAt = clock.elapsed();
        QTimer::singleShot(0, &raw->scope, [raw] { raw->panel.reset(); });
    });
    bool queued = false;
    // The service is started and never connects: the load waits its full time.
    HXRemoteViewController::setServiceLauncher([&](const HXRemoteViewControllerParameters &, const QString &) {
        launchedAt = clock.elapsed();
        queued = raw->panel && queueClick(raw->panel->cancelButton());
        return true;
    });
    p->panel->prepareTrellisPrintWindow(p->info, 0, {});
    QDialog *window = p->panel->panelWindow();
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QObject::connect(p->panel->cancelButton(), &QAbstractButton::clicked, &p->scope, [&] { cancelledAt = clock.elapsed(); });
    EXPECT_TRUE(processEventsUntil([&] { return !raw->panel; }, 20000)) << "the application freed the panel";
    ASSERT_GE(launchedAt, 0) << "the vendor pane asked for its service";
    EXPECT_TRUE(queued) << "the click was queued on the shown Cancel button";
    EXPECT_GE(cancelledAt, 0) << "the Cancel was handled";
    EXPECT_EQ(p->ended, QList<int>{0}) << "Cancel ended the panel once";
    // The wait lasts the connection's deadline (5 s); the click is handled within it, the
    // panel ends once the load's frame has returned.
    EXPECT_LT(cancelledAt - launchedAt, 2000) << "the click waited for the load to end";
    EXPECT_GE(endedAt - launchedAt, 4000) << "the panel ended under the waiting load";
}

// A printer chosen while the vendor pane's first load waits for its service is not lost and does
// not pull the pane's lists from under that load: the pane takes it once the load is over.
TEST_F(RemotePaneLifecycle, APrinterChosenWhileTheFirstLoadWaitsIsTakenAfterIt)
{
    const LauncherScope launcherScope;
    auto p = unopened();
    ASSERT_TRUE(p);
    Panel *raw = p.get();
    bool launched = false;
    HXRemoteViewController::setServiceLauncher([&](const HXRemoteViewControllerParameters &, const QString &) {
        launched = true;
        QTimer::singleShot(200, &raw->scope, [raw] {
            if (JWPrinter jw = JWPrinterCreateFromPrinterID(QStringLiteral("fendrel_mono"))) {
                raw->info->setCurrentPrinter(HXPrinterWrapper::initWithJWPrinter(jw, raw->info));
                JWRelease(jw);
            }
        });
        return true; // never connects
    });
    p->panel->prepareTrellisPrintWindow(p->info, 0, {});
    ASSERT_TRUE(loadPanelWindow(*p->panel));
    ASSERT_TRUE(processEventsUntil([&] { return launched && !p->panel->isBuildingPanes(); }, 20000));
    ASSERT_TRUE(processEventsUntil([&] {
        auto printer = p->pane() ? p->pane()->observedPrinter() : nullptr;
        return printer && printer->printerID() == QLatin1String("fendrel_mono");
    }, 15000)) << "the pane never took the printer chosen during its load";
    processEventsFor(200);
    EXPECT_TRUE(p->remotePanes().empty()) << "no remote panel of the vendor queue stays behind";
    EXPECT_EQ(p->info->currentPrinter()->printerID(), QStringLiteral("fendrel_mono"));
}

// The options sheet's OK waits for the stopped service; the sheet's Cancel, queued by the window
// system meanwhile, is handled at once: the sheet closes and the settings stay as they were.
TEST_F(RemotePaneLifecycle, TheSheetsCancelIsHandledWhileItsOKWaitsForAStoppedService)
{
    HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
    auto p = open();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->remotePanes().size(), 1u);
    JWVendorPrinterOptionsController *pane = p->pane();
    JWVendorPrintOption *remoteRow = nullptr;
    for (JWVendorPrintOption *row : pane->vendorPrintOptions())
        if (row->printOptionPDEPlugin() == p->remotePanes().front())
            remoteRow = row;
    ASSERT_TRUE(remoteRow);
    click(remoteRow->showVendorPDEButton());
    JWVendorPrinterOptionsWindowController *sheet = pane->vendorPrinterOptionsWindowController();
    ASSERT_TRUE(sheet->isSheetShown());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet->dialog()));
    const QVariantMap before = HXPrintInfo::jwPrintSettingsAsDict(p->info->JWPrintSettings());
    const pid_t pid = p->servicePid();
    ASSERT_GT(pid, 0);
    auto *cancel = sheet->dialog()->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    QElapsedTimer clock;
    qint64 cancelledAt = -1;
    QObject::connect(cancel, &QAbstractButton::clicked, &p->scope, [&] { cancelledAt = clock.elapsed(); });
    ::kill(pid, SIGSTOP);
    ASSERT_TRUE(queueClick(cancel));
    clock.start();
    click(sheet->dialog()->findChild<QPushButton *>(QStringLiteral("okayButton")));
    EXPECT_GE(cancelledAt, 0);
    EXPECT_LT(cancelledAt, 1000) << "the click waited for the service's deadline (2 s)";
    EXPECT_FALSE(sheet->isSheetShown());
    EXPECT_EQ(HXPrintInfo::jwPrintSettingsAsDict(p->info->JWPrintSettings()), before) << "Cancel keeps the settings";
    if (::kill(pid, 0) == 0)
        ::kill(pid, SIGKILL);
}

TEST_F(RemotePaneLifecycle, OnePanelsDeadServiceLeavesTheOtherPanelsPanesAlone)
{
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->remotePanes().size(), 1u);
    ASSERT_EQ(second->remotePanes().size(), 1u);
    const pid_t pid = first->servicePid();
    ASSERT_GT(pid, 0);
    ASSERT_NE(pid, second->servicePid());
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(processEventsUntil([&] { return first->remotePanes().empty(); }, 5000)) << "its own panes go";
    processEventsFor(200);
    EXPECT_TRUE(first->pane()->serviceEndedNote()) << "and the user is told in the pane";
    EXPECT_EQ(second->remotePanes().size(), 1u) << "the other panel keeps its remote pane";
    EXPECT_FALSE(second->pane()->serviceEndedNote());
    auto host = second->host();
    ASSERT_TRUE(host && host->remoteViewController());
    EXPECT_FALSE(host->remoteViewController()->communicationWithRemotePaused());
    EXPECT_EQ(second->remotePanes().front()->readValuesFromPrintSettings(), 0);
    EXPECT_TRUE(second->remotePanes().front()->allowedToDismiss());
}

} // namespace
