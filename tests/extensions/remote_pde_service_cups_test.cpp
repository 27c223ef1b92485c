// Remote panes with the real service program: a sample bundle loaded out of process, its values
// read and written through the mirrored view, the print check, printer changes, and the service
// killed in the middle of a call.
#include "RemotePaneFixture.h"

#include "extensions/JWRemotePDE.h"
#include "extensions/JWRemotePDEHostViewController.h"
#include "extensions/JWRemotePDEProtocol.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/remoteview/HXRemoteView.h"
#include "support/PrintSystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

using namespace fendrel::test;

namespace {
// Drives sample panel bundles that run in a separate service process, through the handles a host
// gives back in this one. A test makes a host from the fixture's print info, loads the service,
// activates a bundle for a queue, then reads, shows, writes or closes the panel through its
// handle. The print info's settings are the shared state: values go from there to the panel and
// come back on a write. Other tests stop or kill the service by its pid and check the return
// values, the termination notices and the time taken.
const QString kFinishKey = QStringLiteral("com.fendrel.sample.Finish");
const QString kDraftKey = QStringLiteral("com.fendrel.sample.Draft");

// Members are built afresh for each test. A test's hosts and panel handles are locals, so they are
// released before the fixture members they were made with.
class RemotePDEService : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(PrintSystem::use()); }

    // A connected host with the sample's panels loaded for the queue.
    std::vector<std::shared_ptr<JWRemotePDE>> load(const std::shared_ptr<JWRemotePDEHost> &host, const QString &bundle,
                                                   const char *queue = "fendrel_mono")
    {
        // The service has to be loaded before a bundle can be activated in it, and which one is
        // loaded depends on the bundle's own code.
        JWRemotePDEHostViewController *vc = host->loadRemotePDEHost(JWRemotePDEHost::serviceBundleIdentifierForBundle(bundle));
        EXPECT_NE(vc, nullptr);
        // On a missing service the list is empty, so the caller's size assertion ends the test
        // before it touches a panel.
        return vc ? host->activatePlugin(bundle, QString::fromLatin1(queue), &parent) : std::vector<std::shared_ptr<JWRemotePDE>>{};
    }

    RemotePaneFixture fx;
    QWidget parent;
};

TEST_F(RemotePDEService, ASampleBundleRunsRemotelyItsValuesGoBothWays)
{
    const QString bundle = fx.addSample(QStringLiteral("SampleOptions"));
    ASSERT_TRUE(fx.printer);
    // Stored before the host exists, so finding "Glossy" in the mirrored pop-up later shows that
    // the value travelled from these settings to the service and back into the view.
    JWPrintSettingsSetValue(fx.info->JWPrintSettings(), kFinishKey, QStringLiteral("Glossy"), false);
    auto host = JWRemotePDEHost::initWithPrintInfo(fx.info);
    auto pdes = load(host, bundle);
    ASSERT_EQ(pdes.size(), 1u);
    auto pde = pdes.front();
    EXPECT_EQ(pde->title(), "Sample Options");
    EXPECT_EQ(pde->pdeKind(), "com.fendrel.sample.OptionsKind");
    EXPECT_EQ(host->remotePDEWithID(pde->pdeKind()), pde);
    EXPECT_NE(host->remoteViewController()->servicePid(), 0) << "a program of its own";
    // Linux lists every file mapped into the calling process here, so a library missing from it
    // was not loaded by this program.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("libSampleOptions.so")) << "the panel's code never enters the print panel";

    // The vendor pane's order: the service gets the settings, then the panel reads them.
    host->remoteViewController()->updatePPDMarkedOptions();
    EXPECT_EQ(pde->readValuesFromPrintSettings(), 0);
    EXPECT_EQ(pde->show(), 0);
    auto *view = qobject_cast<HXRemoteView *>(pde->pdeView());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->parentWidget(), &parent);
    auto *finish = qobject_cast<QComboBox *>(view->control("finish"));
    auto *draft = qobject_cast<QCheckBox *>(view->control("draft"));
    ASSERT_TRUE(finish && draft);
    EXPECT_EQ(finish->currentText(), "Glossy") << "the panel read the host's value";
    EXPECT_EQ(draft->text(), "Print as draft");
    EXPECT_GT(view->width(), 0) << "sized as the service's panel asks";

    // The user works the mirrored controls; the panel in the service follows and writes.
    parent.show();
    // A check box reacts only over its indicator and label. The default click position is the
    // widget's centre, which can miss both when the box is wide, so the click goes near the left
    // edge.
    QTest::mouseClick(draft, Qt::LeftButton, {}, QPoint(5, draft->height() / 2));
    finish->setCurrentIndex(2);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand to stand for the user's pick.
    emit finish->activated(2);
    // The print info changes hands here: index 2 chosen above comes back as "Satin", and the
    // clicked box as true.
    EXPECT_EQ(pde->writeValuesToPrintSettings(), 0);
    QVariant value;
    JWPrintSettingsGetValue(fx.info->JWPrintSettings(), kDraftKey, &value);
    EXPECT_EQ(value, true);
    JWPrintSettingsGetValue(fx.info->JWPrintSettings(), kFinishKey, &value);
    EXPECT_EQ(value, "Satin");

    const QVariantMap summary = pde->summaryInfo();
    EXPECT_EQ(summary.value("SummaryTitle"), "Sample Options");
    const QVariantList list = summary.value("SummaryInfoList").toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].toMap().value("SummaryInfo"), "Satin");
    EXPECT_TRUE(pde->allowedToDismiss());
    EXPECT_FALSE(pde->showPDEPanelHelp()) << "the host opens its own help";
    EXPECT_EQ(pde->hide(true), 0);
    // Hiding takes the view out of the parent that show() put it in, and the pointer must still be
    // valid here.
    EXPECT_EQ(view->parentWidget(), nullptr);
}

TEST_F(RemotePDEService, ARefusingPanelStopsPrintingAndPrinterChangesReloadPanels)
{
    const QString refusing = fx.addSample(QStringLiteral("SampleRefusing"));
    auto host = JWRemotePDEHost::initWithPrintInfo(fx.info);
    auto pdes = load(host, refusing);
    ASSERT_EQ(pdes.size(), 1u);
    EXPECT_FALSE(pdes.front()->allowedToDismiss());

    // Printer change: the vendor pane's three steps; the old panels are gone.
    auto *vc = host->remoteViewController();
    // Ending the panels comes first, then the printer change, then activation for the new queue.
    vc->terminatePDEs();
    JWPrinter ipp = JWPrinterCreateFromPrinterID(QStringLiteral("fendrel_ipp"));
    ASSERT_TRUE(ipp);
    vc->changePrinter(ipp);
    // Gives back the reference the Create call returned.
    JWRelease(ipp);
    // No value at all, which differs from the empty list a host reports when it has a service but
    // no panel was accepted.
    EXPECT_FALSE(host->loadedRemotePDEs().has_value());
    EXPECT_EQ(host->remotePDEWithID(pdes.front()->pdeKind()), nullptr);
    // A driverless printer gets no remote panels, and the connection sends nothing meanwhile.
    EXPECT_TRUE(host->activatePlugin(refusing, QStringLiteral("fendrel_ipp"), &parent).empty());
    EXPECT_FALSE(vc->validPDEPlugin());
    // The same handle answered false above. With no plug-in active the question is not sent, and
    // the fallback lets printing go on.
    EXPECT_TRUE(pdes.front()->allowedToDismiss()) << "nothing sent, nothing refused";
    // Back on a PPD printer the bundle's panel comes back.
    auto again = host->activatePlugin(refusing, QStringLiteral("fendrel_mono"), &parent);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again.front()->allowedToDismiss());
}

TEST_F(RemotePDEService, BundlesThatDoNotQualifyAreNeverSent)
{
    const QString inside = fx.addSample(QStringLiteral("SampleOptions"));
    const QString notMarked = fx.addSample(QStringLiteral("SampleRefusing"), false);
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/SampleOptions.plugin");
    QDir().rename(inside, outside);
    auto host = JWRemotePDEHost::initWithPrintInfo(fx.info);
    // Loaded directly, so an empty result below comes from the bundle being turned down and not
    // from a missing service.
    ASSERT_TRUE(host->loadRemotePDEHost(JWRemotePDEProtocol::ServiceBundleIdentifier));
    // The second path begins with the permitted folder but climbs out of it. With folders /tmp/a
    // and /tmp/b it reads /tmp/a/../b/SampleOptions.plugin, so comparing unresolved prefixes would
    // accept it.
    for (const QString &path : {outside, fx.printers.path() + QStringLiteral("/../") + QFileInfo(elsewhere.path()).fileName()
                                             + QStringLiteral("/SampleOptions.plugin"),
                                notMarked}) {
        EXPECT_TRUE(host->activatePlugin(path, QStringLiteral("fendrel_mono"), &parent).empty()) << path.toStdString();
        EXPECT_FALSE(host->remoteViewController()->validPDEPlugin()) << "left as it was";
    }
    EXPECT_TRUE(host->activatePlugin(notMarked, QStringLiteral("no_such_queue"), &parent).empty());
    ASSERT_TRUE(host->loadedRemotePDEs().has_value());
    EXPECT_TRUE(host->loadedRemotePDEs()->empty());
}

TEST_F(RemotePDEService, AServiceKilledMidCallLeavesThePanelWorkingAndComesBackOnTheNextUse)
{
    const QString bundle = fx.addSample(QStringLiteral("SampleOptions"));
    auto host = JWRemotePDEHost::initWithPrintInfo(fx.info);
    auto pdes = load(host, bundle);
    ASSERT_EQ(pdes.size(), 1u);
    auto pde = pdes.front();
    EXPECT_EQ(pde->readValuesFromPrintSettings(), 0);
    const pid_t pid = pid_t(host->remoteViewController()->servicePid());
    ASSERT_GT(pid, 0);
    const void *terminatedHost = nullptr;
    int terminations = 0;
    auto token = HXNotificationCenter::defaultCenter().addObserver(
        kJWRemotePDEServiceTerminatedNotification, nullptr, [&](const HXNotification &n) {
            terminatedHost = n.object;
            ++terminations;
        });

    // Stopped first, so that the write is surely in flight when the kill comes.
    ::kill(pid, SIGSTOP);
    // The timer needs a running event loop, so it can fire during the write only if the waiting
    // call keeps processing events. SIGKILL also ends a stopped process.
    QTimer::singleShot(200, [pid] { ::kill(pid, SIGKILL); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(pde->writeValuesToPrintSettings(), kJWPDEPanelFailure) << "an interrupted write is no success";
    // The kill comes after about 200 ms, so the bound leaves room for a slow machine.
    EXPECT_LT(clock.elapsed(), 4000) << "the death ends the wait";
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(terminatedHost, host.get()) << "the host that died is named";
    // Everything after answers at once with its fallback.
    clock.restart();
    // Reading reports 0 even without a service, while writing reports failure, because a lost
    // write would lose the user's choice.
    EXPECT_EQ(pde->readValuesFromPrintSettings(), 0);
    EXPECT_TRUE(pde->allowedToDismiss());
    EXPECT_TRUE(pde->summaryInfo().isEmpty());
    EXPECT_LT(clock.elapsed(), 1000);

    // The next use makes a new host, and the panel is back.
    auto next = JWRemotePDEHost::initWithPrintInfo(fx.info);
    auto back = load(next, bundle);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.front()->readValuesFromPrintSettings(), 0);
    EXPECT_EQ(back.front()->summaryInfo().value("SummaryTitle"), "Sample Options");
    // Still one: starting a second service and using it posts no further termination.
    EXPECT_EQ(terminations, 1);
}

TEST_F(RemotePDEService, AStoppedServiceMissesOneDeadlineAndIsNeverWaitedOnAgain)
{
    const QString bundle = fx.addSample(QStringLiteral("SampleOptions"));
    auto host = JWRemotePDEHost::initWithPrintInfo(fx.info);
    auto pdes = load(host, bundle);
    ASSERT_EQ(pdes.size(), 1u);
    auto *vc = host->remoteViewController();
    const pid_t pid = pid_t(vc->servicePid());
    ASSERT_GT(pid, 0);
    int terminations = 0;
    auto token = HXNotificationCenter::defaultCenter().addObserver(
        kJWRemotePDEServiceTerminatedNotification, nullptr, [&](const HXNotification &) { ++terminations; });
    ::kill(pid, SIGSTOP);
    // The first message misses its deadline: the service counts as dead and is ended.
    EXPECT_EQ(pdes.front()->readValuesFromPrintSettings(), 0);
    EXPECT_TRUE(vc->serviceTerminated());
    EXPECT_EQ(terminations, 1);
    // Signal 0 delivers nothing and only tests whether the pid exists. An ended child that has not
    // been reaped still counts as existing, so this waits for the reaping too.
    EXPECT_TRUE(processEventsUntil([pid] { return ::kill(pid, 0) != 0; }, 5000)) << "the stopped service is ended";
    // Everything after goes nowhere and waits for nothing: a write is no success, the print
    // check goes on.
    EXPECT_EQ(pdes.front()->writeValuesToPrintSettings(), kJWPDEPanelFailure);
    EXPECT_TRUE(pdes.front()->allowedToDismiss());
    EXPECT_TRUE(pdes.front()->summaryInfo().isEmpty());
    EXPECT_EQ(terminations, 1);
    // Clean-up for a failed run, since a stopped process would otherwise stay behind.
    if (::kill(pid, 0) == 0)
        ::kill(pid, SIGKILL);
}

TEST_F(RemotePDEService, TheServiceIsChosenByTheBundlesCodeAndThisMachine)
{
    const QString bundle = fx.addSample(QStringLiteral("SampleOptions"));
    const int machine = JWRemotePDEHost::elfMachineOfFile(bundle + QStringLiteral("/libSampleOptions.so"));
    const bool arm = QSysInfo::currentCpuArchitecture() == QLatin1String("arm64");
    // These are the ELF machine numbers for AArch64 and x86-64. Any machine other than arm64 is
    // expected to give 62.
    EXPECT_EQ(machine, arm ? 183 : 62) << "built for this machine";
    EXPECT_EQ(JWRemotePDEHost::serviceBundleIdentifierForBundle(bundle),
              arm ? JWRemotePDEProtocol::ServiceBundleIdentifierARM : JWRemotePDEProtocol::ServiceBundleIdentifier);
    EXPECT_EQ(JWRemotePDEHost::elfMachineOfFile(bundle + QStringLiteral("/Info.json")), 0) << "no ELF file";
}

TEST_F(RemotePDEService, TheServiceEndsWithItsHost)
{
    const QString bundle = fx.addSample(QStringLiteral("SampleOptions"));
    pid_t pid = 0;
    {
        auto host = JWRemotePDEHost::initWithPrintInfo(fx.info);
        // The returned handles are temporaries, gone at the end of this statement, so none of them
        // outlives the host.
        ASSERT_EQ(load(host, bundle).size(), 1u);
        pid = pid_t(host->remoteViewController()->servicePid());
    }
    // A pid of 0 cannot pass by accident: kill(0, 0) probes the test's own process group and
    // succeeds, so the wait would time out.
    EXPECT_TRUE(processEventsUntil([pid] { return ::kill(pid, 0) != 0; }, 3000)) << "no service left behind";
}
} // namespace
