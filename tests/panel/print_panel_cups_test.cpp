// The print panel over the private scheduler: the first printer, the visibility pass for a
// driverless and a PPD queue, a fax queue's Print button and destination, the stopped-queue sheet,
// and the two-sided state a driverless printer remembers.
#include "panel/JWDisclosurePrintOptionController.h"
#include "panel/JWPrintPanelController.h"

#include "model/HXPrinterWrapper.h"
#include "model/JWPrintInfoKeys.h"
#include "model/helpers/JWHelpers.h"
#include "panel/JWPopUpButton.h"
#include "panel/JWPrinterListController.h"
#include "panel/JWPrinterOptionsSectionController.h"
#include "panel/JWPrinterSelectionController.h"
#include "platform/discovery/KQDefaults.h"
#include "platform/discovery/KQNimboltPrinter.h"
#include "platform/discovery/KQPrinter.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXInterfaceLoader.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWBase.h"
#include "platform/printing/JWPreferences.h"
#include "platform/printing/JWPrintSettings.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWSession.h"
#include "support/PanelSetUp.h"
#include "support/PrintSystem.h"
#include "support/SavedFile.h"
#include "support/TestApp.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using fendrel::test::PrintSystem;
using Role = JWPrintPanelController::Role;

namespace {

QMap<QString, bool> shown;
QStringList asked;

// A pane registered under a pane's class name; it answers shouldBeShown from the table above.
class FakePane : public JWDisclosurePrintOptionController {
public:
    explicit FakePane(QString kind) : kind(std::move(kind)) {}
    QString kind;
    void loadView() override
    {
        initWithInterfaceName(QStringLiteral("ui/JWDisclosurePrintOption"), FendrelBundle());
        JWDisclosurePrintOptionController::loadView();
    }
    bool shouldBeShown() override
    {
        asked << kind;
        return shown.value(kind, true);
    }
};

const char kFaxQueue[] = "fendrel_fax";
// A stopped queue of this test's own, so that resuming it leaves the shared one alone.
const char kOwnStoppedQueue[] = "fendrel_panel_stopped";

class PrintPanelCupsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(PrintSystem::use());
        fendrel::test::ensureApp();
        ASSERT_NE(FendrelBundle(), nullptr);
        for (const char *name : {"JWFaxInfoController", "JWMediaQualityController", "JWLayoutController",
                                 "JWPaperHandlingController", "JWWatermarkController", "JWFinishingsController",
                                 "JWVendorPrinterOptionsController", "JWPrinterInfoController",
                                 "JWOptionalJobSecurityController"}) {
            const QString kind = QString::fromLatin1(name);
            HXInterfaceLoader::registerControllerClass(kind, [kind]() -> HXViewController * { return new FakePane(kind); });
        }
        RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
        const auto made = PrintSystem::run({"lpadmin", "-p", kOwnStoppedQueue, "-E", "-v", "file:///dev/null", "-P",
                                            "/usr/share/ppd/cupsfilters/pxlmono.ppd"});
        ASSERT_TRUE(made.ok()) << made.err.constData();
    }
    static void TearDownTestSuite()
    {
        PrintSystem::run({"lpadmin", "-x", kOwnStoppedQueue});
        PrintSystem::clearUserOptions();
    }
    void SetUp() override
    {
        shown.clear();
        asked.clear();
        info = HXPrintInfo::create();
        panel = std::make_unique<JWPrintPanelController>(QStringLiteral("ui/JWPrintPanel"));
        panel->prepareTrellisPrintWindow(info, 0, {});
    }

    // Makes the queue the application's printer, so window load keeps it.
    void useQueue(const char *queue)
    {
        ASSERT_TRUE(fendrel::test::setApplicationPrinter(info, QString::fromLatin1(queue))) << queue;
    }
    void switchTo(const char *queue)
    {
        JWPrinter p = JWPrinterCreateFromPrinterID(QString::fromLatin1(queue));
        ASSERT_NE(p, nullptr) << queue;
        info->setCurrentPrinter(HXPrinterWrapper::initWithJWPrinter(p, info));
        JWRelease(p);
        fendrel::test::processEventsFor(20); // the visibility pass is queued
    }
    // Loads the window and waits for the printer it asks for off the main thread.
    bool loadWindow()
    {
        if (!fendrel::test::loadPanelWindow(*panel))
            return false;
        fendrel::test::processEventsFor(20); // the visibility pass is queued
        return true;
    }
    bool isShown(Role role) const
    {
        JWPrintOptionController *p = panel->pane(role);
        return p && panel->moreOptionsStackView()->visibilityPriority(p->view()) == 1000;
    }
    QString printSetting(const QString &key) const
    {
        QVariant v;
        JWPrintSettingsGetValue(info->JWPrintSettings(), key, &v);
        return v.toString();
    }

    std::shared_ptr<HXPrintInfo> info;
    std::unique_ptr<JWPrintPanelController> panel;
};

TEST_F(PrintPanelCupsTest, TheApplicationsPrinterWinsOverTheDefault)
{
    ASSERT_TRUE(PrintSystem::run({"lpoptions", "-d", "fendrel_mono"}).ok());
    useQueue("fendrel_color");
    ASSERT_TRUE(loadWindow());
    ASSERT_NE(info->currentPrinter(), nullptr);
    EXPECT_EQ(info->currentPrinter()->printerID(), "fendrel_color");
    EXPECT_TRUE(panel->printButton()->isEnabled());
    PrintSystem::clearUserOptions();

    // Without an application printer the default one is taken.
    SetUp();
    ASSERT_TRUE(PrintSystem::run({"lpoptions", "-d", "fendrel_mono"}).ok());
    ASSERT_TRUE(loadWindow());
    EXPECT_EQ(info->currentPrinter()->printerID(), "fendrel_mono");

    // The printer list can come before the default printer is found; the pop-up then falls back
    // to the generic printer, which is no choice of the user's: the default still comes. A
    // printer the user picks meanwhile stays.
    for (const bool userPicks : {false, true}) {
        SCOPED_TRACE(userPicks ? "the user picks a printer" : "the pop-up falls back");
        SetUp();
        ASSERT_NE(panel->panelWindow(), nullptr);
        ASSERT_TRUE(panel->isChoosingInitialPrinter());
        if (userPicks) {
            JWPrinter p = JWPrinterCreateFromPrinterID(QStringLiteral("fendrel_color"));
            ASSERT_NE(p, nullptr);
            info->setCurrentPrinter(HXPrinterWrapper::initWithJWPrinter(p, info));
            JWRelease(p);
        } else {
            info->setCurrentPrinter(info->genericPrinter());
        }
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !panel->isChoosingInitialPrinter(); }, 15000));
        ASSERT_NE(info->currentPrinter(), nullptr);
        EXPECT_EQ(info->currentPrinter()->printerID(), userPicks ? "fendrel_color" : "fendrel_mono");
    }
    PrintSystem::clearUserOptions();
}

TEST_F(PrintPanelCupsTest, VisibilityFollowsTheKindOfPrinter)
{
    shown["JWWatermarkController"] = false;
    shown["JWVendorPrinterOptionsController"] = true;
    useQueue("fendrel_ipp");
    ASSERT_NE(panel->panelWindow(), nullptr);
    // What the window asked before the application's printer was ready, the further panes
    // (built on later turns) included.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !panel->isBuildingPanes(); }, 15000));
    asked.clear();
    ASSERT_TRUE(loadWindow());
    ASSERT_TRUE(info->currentPrinter()->isWiskel());
    EXPECT_TRUE(isShown(Role::MediaQuality));
    EXPECT_FALSE(isShown(Role::Watermark));
    EXPECT_TRUE(isShown(Role::FinishingOptions));
    EXPECT_FALSE(isShown(Role::VendorPrinterOptions)) << "hidden whatever it answers";
    EXPECT_FALSE(asked.contains("JWVendorPrinterOptionsController"));

    switchTo("fendrel_mono");
    EXPECT_FALSE(isShown(Role::MediaQuality));
    EXPECT_FALSE(isShown(Role::FinishingOptions));
    EXPECT_TRUE(isShown(Role::VendorPrinterOptions));
    EXPECT_TRUE(isShown(Role::Layout));
    EXPECT_FALSE(isShown(Role::OptionalJobSecurity));
}

TEST_F(PrintPanelCupsTest, FaxQueueButtonAndDestination)
{
    useQueue(kFaxQueue);
    ASSERT_TRUE(loadWindow());
    ASSERT_TRUE(info->currentPrinter()->isFax());
    EXPECT_TRUE(isShown(Role::Fax));
    EXPECT_EQ(panel->printButton()->title(), "Fax");

    // A fresh switch to the fax queue waits for valid recipients.
    switchTo("fendrel_mono");
    EXPECT_EQ(panel->printButton()->title(), "Print");
    asked.clear();
    switchTo(kFaxQueue);
    EXPECT_FALSE(panel->printButton()->isEnabled());
    info->setPrintButtonEnabled(true); // as the fax pane's recipients row does
    EXPECT_TRUE(panel->printButton()->isEnabled());

    // Leaving the fax queue hides the fax pane without asking it.
    asked.clear();
    switchTo("fendrel_mono");
    EXPECT_FALSE(isShown(Role::Fax));
    EXPECT_FALSE(asked.contains("JWFaxInfoController"));

    switchTo(kFaxQueue);
    info->setPrintButtonEnabled(true);
    panel->printButtonClicked(panel->printButton());
    EXPECT_EQ(info->destinationType(), kJWDestinationFax);
    EXPECT_EQ(printSetting("com.zelto.print.DialogDismissedBy"), "Fax");
    EXPECT_EQ(panel->dismissalCode(), 1);
}

TEST_F(PrintPanelCupsTest, StoppedQueueSheet)
{
    useQueue("fendrel_stopped");
    ASSERT_TRUE(loadWindow());
    const auto printer = info->currentPrinter();
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return printer->isStopped(); }));
    HXScriptedAlertResponder alerts({HXAlertThirdButtonReturn, HXAlertSecondButtonReturn});

    panel->printButtonClicked(panel->printButton());
    // The queue's state is asked afresh off the main thread before the sheet.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return alerts.count() > 0; }));
    alerts.flush();
    ASSERT_EQ(alerts.count(), 1);
    const HXAlert &a = alerts.last();
    EXPECT_EQ(a.buttons, (QStringList{"Resume", "Add to Printer", "Cancel"}));
    EXPECT_EQ(a.style, HXAlert::Style::Warning);
    EXPECT_EQ(a.messageText,
              "Printing of jobs for this printer is stopped. Do you want to continue and resume the printing of jobs?");
    EXPECT_TRUE(a.informativeText.startsWith("If you do not want to resume the printing of jobs"));
    EXPECT_EQ(alerts.records().first().mode, HXAlertPresenter::Mode::Sheet);
    EXPECT_EQ(panel->dismissalCode(), -1) << "Cancel keeps the panel open";

    panel->printButtonClicked(panel->printButton()); // "Add to Printer": asked, then finished
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return alerts.count() > 1; }));
    alerts.flush();
    fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; });
    EXPECT_EQ(panel->dismissalCode(), 1);
    EXPECT_TRUE(printer->isStopped()) << "adding the job does not resume the queue";
}

TEST_F(PrintPanelCupsTest, ResumeResumesTheQueueAndPrints)
{
    ASSERT_TRUE(PrintSystem::run({"cupsdisable", kOwnStoppedQueue}).ok());
    // Wait for the states the test needs, never on timing: the scheduler's, then the panel's.
    ASSERT_TRUE(fendrel::test::processEventsUntil([] {
        return PrintSystem::run({"lpstat", "-p", kOwnStoppedQueue}).out.contains("disabled");
    }, 15000));
    useQueue(kOwnStoppedQueue);
    ASSERT_TRUE(loadWindow());
    const auto printer = info->currentPrinter();
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return printer->isStopped(); }, 15000));
    HXScriptedAlertResponder alerts({HXAlertFirstButtonReturn});
    panel->printButtonClicked(panel->printButton());
    alerts.flush();
    fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; }, 15000);
    EXPECT_EQ(panel->dismissalCode(), 1);
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return !printer->isStopped(); }, 15000));
}

TEST_F(PrintPanelCupsTest, ThePrinterPrintedToBecomesTheDefaultButNeverTheGenericOne)
{
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), true);
    struct Case {
        const char *queue; // null: the generic printer
        QString defaultAfter;
    } cases[] = {
        {"fendrel_color", "fendrel_color"},
        {nullptr, "fendrel_mono"},
    };
    for (const Case &c : cases) {
        SetUp();
        ASSERT_TRUE(PrintSystem::run({"lpoptions", "-d", "fendrel_mono"}).ok());
        if (c.queue)
            useQueue(c.queue);
        ASSERT_TRUE(loadWindow());
        if (!c.queue)
            info->setCurrentPrinter(info->genericPrinter());
        // Opening in the PDF viewer finishes without asking the printer.
        info->setDestinationInfo(kJWDestinationPreview, kJWDestinationFormatPDF, QUrl());
        panel->printButtonClicked(panel->printButton());
        fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; }, 15000);
        EXPECT_EQ(panel->dismissalCode(), 1);
        // Written by a worker: the panel does not wait for the scheduler.
        EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return ZNWCopyDefaultPrinterName() == c.defaultAfter; }, 10000))
            << qPrintable(ZNWCopyDefaultPrinterName());
        PrintSystem::clearUserOptions();
    }
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
}

// Print's finish asks the scheduler nothing on the main thread: the driverless printer becomes
// the default on a worker, and the account list it joins is matched again without a PPD there.
TEST_F(PrintPanelCupsTest, PrintAsksTheSchedulerNothingOnTheMainThread)
{
    const fendrel::test::SavedFile accounts(KQDefaults::NimboltPrintersPath());
    const auto restore = qScopeGuard([] {
        JWSetMainThreadRequests(JWMainThreadRequests::Allow);
        RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), false);
        PrintSystem::clearUserOptions();
    });
    RXBSetPrintingPref(QStringLiteral("UseLastPrinterAsCurrentPrinter"), true);
    ASSERT_TRUE(PrintSystem::run({"lpoptions", "-d", "fendrel_mono"}).ok());
    useQueue("fendrel_ipp");
    ASSERT_TRUE(loadWindow());
    const auto printer = info->currentPrinter();
    ASSERT_TRUE(printer);
    // The account list takes a printer its discovery lookup found.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return printer->kqPrinter() != nullptr; }, 15000));
    const QString uuid = printer->kqPrinter()->uuid();
    info->setDestinationInfo(kJWDestinationPreview, kJWDestinationFormatPDF, QUrl());
    int rebuilt = 0;
    const auto token = HXNotificationCenter::defaultCenter().addObserver(
        kJWKnownPrinterListChangedNotification, nullptr, [&](const HXNotification &) { ++rebuilt; });

    JWSetMainThreadRequests(JWMainThreadRequests::Refuse);
    const int before = JWMainThreadRequestCount();
    panel->printButtonClicked(panel->printButton());
    fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; }, 15000);
    EXPECT_EQ(panel->dismissalCode(), 1);
    auto remembered = [&] {
        for (const auto &r : KQDefaults::NimboltPrinters())
            if (r->uuid().compare(uuid, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // The list rebuilds once the account list has the printer; lpstat is a process of its own.
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] {
        return remembered() && rebuilt > 0 && PrintSystem::run({"lpstat", "-d"}).out.contains("fendrel_ipp");
    }, 15000));
    EXPECT_EQ(JWMainThreadRequestCount(), before) << "the scheduler was asked on the main thread";
}

// A driverless queue the user has printed to sits in the account list; its discovery lookup
// answers with the device's own name. Opened twice in one process, the panel names the current
// printer the same both times: as the printer list gives its queue.
TEST_F(PrintPanelCupsTest, TheCurrentPrinterKeepsOneNameFromOneOpeningToTheNext)
{
    const fendrel::test::SavedFile accounts(KQDefaults::NimboltPrintersPath());
    const QString expected = QStringLiteral("Fendrel IPP Everywhere (Test bench)");
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening ? "second opening" : "first opening");
        if (opening)
            SetUp();
        useQueue("fendrel_ipp");
        ASSERT_TRUE(loadWindow());
        const auto printer = info->currentPrinter();
        ASSERT_TRUE(printer);
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return printer->kqPrinter() != nullptr; }, 15000));
        if (!opening)
            ASSERT_TRUE(KQDefaults::addPrinterToNimbolt(printer->kqPrinter(), printer->name()));
        auto *section = dynamic_cast<JWPrinterOptionsSectionController *>(panel->pane(Role::PrinterOptions));
        ASSERT_NE(section, nullptr);
        JWPopUpButton *popup = section->printerSelectionController()->printerPopupButton();
        fendrel::test::processEventsFor(300); // the list rebuilds for the account list's change
        EXPECT_EQ(popup->titleOfSelectedItem().toStdString(), expected.toStdString());
        QStringList named;
        for (QAction *a : popup->menu()->actions())
            if (a->text().startsWith(QLatin1String("Fendrel IPP")))
                named << a->text();
        EXPECT_EQ(named.join(QStringLiteral(" | ")).toStdString(), expected.toStdString()) << "the printer's items";
        panel->canelButtonClicked();
    }
}

TEST_F(PrintPanelCupsTest, DriverlessTwoSidedPrinterRemembersTheTwoSidedState)
{
    RXBSetPrintingPref(kJWSavedDuplexStatePref, qlonglong(kJWDuplexNone));
    for (bool print : {false, true}) {
        SetUp();
        useQueue("fendrel_ipp");
        ASSERT_TRUE(loadWindow());
        ASSERT_TRUE(info->currentPrinter()->canDuplex());
        info->setDuplexMode(kJWDuplexNoTumble);
        if (print) {
            panel->printButtonClicked(panel->printButton());
            fendrel::test::processEventsUntil([&] { return panel->dismissalCode() >= 0; });
            EXPECT_EQ(panel->dismissalCode(), 1);
        } else {
            panel->canelButtonClicked();
        }
        EXPECT_EQ(RXBCopyNumberPrintingPref(kJWSavedDuplexStatePref).toLongLong(),
                  print ? qlonglong(kJWDuplexNoTumble) : qlonglong(kJWDuplexNone));
    }
}

} // namespace
