// The printer pop-up, the state row, the printer section and the information pane, driven as the
// user sees them over the private printing system: the pop-up's menu read back item by item, the
// commands and their alerts, the printer-added notification, the state of the stopped queue and
// the supply levels of the driverless printer (and of one that never answers).
#include "panel/JWPrinterInfoController.h"
#include "panel/JWPrinterListController.h"
#include "panel/JWPrinterOptionsSectionController.h"
#include "panel/JWPrinterSelectionController.h"
#include "panel/JWPrinterStateController.h"

#include "model/HXPrinterWrapper.h"
#include "model/helpers/JWHelpers.h"
#include "platform/discovery/KQDefaults.h"
#include "platform/discovery/KQPrinter.h"
#include "platform/hx/HXAlertPresenter.h"
#include "platform/hx/HXDistributedNotificationCenter.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/hx/HXSheetPresenter.h"
#include "platform/printing/JWPrinter.h"
#include "platform/support/JWPrinterSettingsLauncher.h"
#include "platform/support/JWPrinterSuppliesView.h"
#include "support/PrintSystem.h"
#include "support/SavedFile.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cups/cups.h>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using fendrel::test::PrintSystem;
using fendrel::test::processEventsFor;
using fendrel::test::processEventsUntil;

namespace {

std::shared_ptr<HXPrinterWrapper> wrapperFor(const std::shared_ptr<HXPrintInfo> &info, const QString &id)
{
    JWRef<JWOpaquePrinter> p(JWPrinterCreateFromPrinterID(id));
    return p ? HXPrinterWrapper::initWithJWPrinter(p.get(), info) : nullptr;
}

// The menu as lines: "---" separators, "[title]" headers, ">title" submenus (their items
// indented), "*title" the selected item.
QStringList readBack(JWPopUpButton *popup, QMenu *menu = nullptr, const QString &indent = {})
{
    QStringList out;
    for (QAction *a : (menu ? menu : popup->menu())->actions()) {
        if (a->isSeparator())
            out << indent + QStringLiteral("---");
        else if (JWPopUpButton::isSectionHeader(a))
            out << indent + QStringLiteral("[%1]").arg(a->text());
        else if (QMenu *sub = a->menu<QMenu *>())
            out << indent + QStringLiteral(">") + a->text() << readBack(popup, sub, indent + QStringLiteral("  "));
        else
            out << indent + (a == popup->selectedItem() ? QStringLiteral("*") : QString()) + a->text();
    }
    return out;
}

QAction *itemTitled(JWPopUpButton *popup, const QString &title)
{
    return popup->itemWithTitle(title);
}

// A printer setup tool that does nothing, first on PATH while this lives.
struct SetupToolOnPath {
    QTemporaryDir dir;
    QByteArray oldPath = qgetenv("PATH");
    SetupToolOnPath()
    {
        QFile script(dir.filePath(QStringLiteral("system-config-printer")));
        if (script.open(QIODevice::WriteOnly))
            script.write("#!/bin/sh\nexit 0\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir.path().toLocal8Bit() + ":/usr/bin:/bin");
    }
    ~SetupToolOnPath() { qputenv("PATH", oldPath); }
};

class PrinterRowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(PrintSystem::use());
        fendrel::test::ensureApp();
        FendrelBundle();
        JWRegisterPrinterInterfaceClasses();
        // Printing to a driverless printer puts it in the account list, which the pop-up shows
        // first: what other tests printed is not this test's concern.
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/fendrel/nimbolt-printers.json"));
    }
    void SetUp() override { info = HXPrintInfo::create(); }

    // A pop-up over its own printer list with current as the current printer, once its menu
    // has been rebuilt from the list.
    std::unique_ptr<JWPrinterSelectionController> popUp(const QString &current)
    {
        auto c = std::make_unique<JWPrinterSelectionController>();
        c->initWithInterfaceName(QStringLiteral("ui/JWPrinterSelection"), FendrelBundle());
        EXPECT_TRUE(c->view());
        EXPECT_TRUE(c->printerPopupButton());
        if (!current.isEmpty())
            info->setCurrentPrinter(wrapperFor(info, current));
        c->setPrintInfo(info);
        EXPECT_TRUE(processEventsUntil([&] { return c->printerPopupButton()->itemWithTitle(QStringLiteral("Fendrel Mono (Office 1)")); }, 10000));
        processEventsFor(50);
        return c;
    }

    std::shared_ptr<HXPrintInfo> info;
};

// The pop-up titles of the queues that queues.d files of other test families add (their
// "description (location)"), which this test does not list.
QStringList furtherQueueTitles()
{
    static const QStringList base = {"fendrel_mono", "fendrel_color", "fendrel_op", "fendrel_stopped", "fendrel_class",
                                     "fendrel_ipp", "fendrel_fax", "fendrel_account", "fendrel_custom"};
    QStringList titles;
    for (const QString &queue : PrintSystem::value("FENDREL_QUEUES").split(u',', Qt::SkipEmptyParts)) {
        if (base.contains(queue) || queue.startsWith(QLatin1String("fendrel_bulk_")))
            continue;
        cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), nullptr);
        if (!dest)
            continue;
        const char *infoText = cupsGetOption("printer-info", dest->num_options, dest->options);
        const char *location = cupsGetOption("printer-location", dest->num_options, dest->options);
        const QString name = QString::fromUtf8(infoText ? infoText : "");
        titles << (location && *location ? QStringLiteral("%1 (%2)").arg(name, QString::fromUtf8(location)) : name);
        cupsFreeDests(1, dest);
    }
    return titles;
}

TEST_F(PrinterRowsTest, PopUpListsTheSectionsInOrder)
{
    auto c = popUp(QStringLiteral("fendrel_mono"));
    const QStringList expected = {
        QStringLiteral("[Synced Printers]"),
        QStringLiteral("Fendrel IPP Everywhere (Test bench)"),
        QStringLiteral("---"),
        QStringLiteral("[Printers]"),
        QStringLiteral("Fendrel Accounting (Office 2)"),
        QStringLiteral("Fendrel Color (Office 2)"),
        QStringLiteral("Fendrel Custom Sizes (Print Room)"),
        QStringLiteral("*Fendrel Mono (Office 1)"),
        QStringLiteral("Fendrel OpenPrinting Color Laser (Office 3)"),
        QStringLiteral("Fendrel Stopped (Basement)"),
        QStringLiteral("fendrel_class"),
        QStringLiteral("---"),
        QStringLiteral("[Fax]"),
        QStringLiteral("Fendrel Fax (Office 1)"),
        QStringLiteral("---"),
        QStringLiteral("Add Printer..."),
        QStringLiteral("Devicery Settings..."),
    };
    QStringList shown = readBack(c->printerPopupButton());
    for (const QString &further : furtherQueueTitles())
        shown.removeAll(further);
    EXPECT_EQ(shown, expected) << shown.join(u'|').toStdString();

    // The stopped queue carries the red badge and its error text as tool tip.
    QAction *stopped = itemTitled(c->printerPopupButton(), QStringLiteral("Fendrel Stopped (Basement)"));
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(stopped->toolTip().isEmpty());
    auto stoppedPrinter = JWPrinterSelectionController::printerOfItem(stopped);
    ASSERT_TRUE(stoppedPrinter);
    const QImage badged = c->badgedPrinterImage(stoppedPrinter);
    const QImage plain = stoppedPrinter->printerImage();
    ASSERT_FALSE(plain.isNull());
    // The middle of the 9-point badge in the lower-left corner, in pixels.
    const qreal dpr = badged.devicePixelRatio();
    const QPoint lowerLeft(int(4.5 * dpr), int(badged.height() - 4.5 * dpr));
    EXPECT_NE(badged.pixel(lowerLeft), plain.pixel(lowerLeft)) << "badge in the lower-left corner";
    EXPECT_GT(qRed(badged.pixel(lowerLeft)), 200);

    // A nearby printer without a queue gets a section of its own, after the fax section.
    KQPrinter::Description d;
    d.displayName = QStringLiteral("Hall Printer");
    d.uuid = QStringLiteral("9b0c2f4e-0000-4000-8000-0000000000aa");
    d.nearbyURL = QUrl(QStringLiteral("ipp://192.0.2.9/ipp/print"));
    auto hall = std::make_shared<KQPrinter>(d);
    JWPrinterListController::firstController()->addPrinter(hall, false);
    ASSERT_TRUE(processEventsUntil([&] { return itemTitled(c->printerPopupButton(), QStringLiteral("Hall Printer")); }));
    const QStringList withNearby = readBack(c->printerPopupButton());
    const int fax = int(withNearby.indexOf(QStringLiteral("Fendrel Fax (Office 1)")));
    EXPECT_EQ(withNearby.mid(fax + 1, 3),
              (QStringList{QStringLiteral("---"), QStringLiteral("[Nearby Printers]"), QStringLiteral("Hall Printer")}));
    JWPrinterListController::firstController()->removePrinter(hall, false);
}

TEST_F(PrinterRowsTest, ChoosingPrintersAndCommands)
{
    auto c = popUp(QStringLiteral("fendrel_mono"));
    JWPopUpButton *popup = c->printerPopupButton();
    popup->chooseItem(itemTitled(popup, QStringLiteral("Fendrel Color (Office 2)")));
    // The printer's PPD is fetched off the main thread before it becomes current.
    ASSERT_TRUE(processEventsUntil([&] { return info->currentPrinter()->printerID() == QStringLiteral("fendrel_color"); }));
    EXPECT_EQ(popup->titleOfSelectedItem(), QStringLiteral("Fendrel Color (Office 2)"));

    // Without a tool installed the commands say so, and never stay selected.
    QTemporaryDir emptyPath;
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    HXScriptedAlertResponder alerts;
    for (const QString &command : {kJWAddPrinterText, kJWPrinterSettingsText}) {
        popup->chooseItem(itemTitled(popup, command));
        ASSERT_TRUE(processEventsUntil([&] { return popup->titleOfSelectedItem() != command; }));
        EXPECT_EQ(popup->titleOfSelectedItem(), QStringLiteral("Fendrel Color (Office 2)"));
    }
    qputenv("PATH", oldPath);
    alerts.flush();
    ASSERT_EQ(alerts.count(), 2);
    EXPECT_EQ(alerts.records().at(0).alert.messageText, QStringLiteral("No printer setup tool is installed."));
    EXPECT_EQ(alerts.records().at(1).alert.messageText, QStringLiteral("No printer settings tool is installed."));
    EXPECT_FALSE(c->isWaitingForAddedPrinter());
}

// The list came first and its items hold wrappers of their own; the default printer's answer
// then makes another wrapper of the same queue current: the pop-up shows that queue.
TEST_F(PrinterRowsTest, TheCurrentPrinterIsFoundByItsQueue)
{
    auto c = popUp(QStringLiteral("fendrel_mono"));
    JWPopUpButton *popup = c->printerPopupButton();
    info->setCurrentPrinter(wrapperFor(info, QStringLiteral("fendrel_color")));
    processEventsFor(20);
    EXPECT_EQ(popup->titleOfSelectedItem(), QStringLiteral("Fendrel Color (Office 2)"));
    info->setCurrentPrinter(wrapperFor(info, QStringLiteral("fendrel_mono")));
    processEventsFor(20);
    EXPECT_EQ(popup->titleOfSelectedItem(), QStringLiteral("Fendrel Mono (Office 1)"));
}

TEST_F(PrinterRowsTest, OpeningThePopUpOnTheGenericPrinterSwitchesNothing)
{
    auto c = popUp(QString());
    JWPopUpButton *popup = c->printerPopupButton();
    const auto generic = info->currentPrinter();
    ASSERT_TRUE(generic && generic->isGeneric());
    int switches = 0;
    const auto token = info->observe(QStringLiteral("currentPrinter"), [&] { ++switches; });
    for (int i = 0; i < 3; ++i) {
        popup->popUp();
        processEventsFor(50);
        popup->menu()->hide();
    }
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(info->currentPrinter(), generic);
    EXPECT_EQ(popup->titleOfSelectedItem(), kJWNoPrinterSelectedText);
}

// The menu follows a change of the printer list on idle turns; a click that comes before that
// still opens a menu that lists the new queue, and the keyboard picks it there. Opened again with
// nothing changed, the menu is the same menu.
TEST_F(PrinterRowsTest, MenuOpenedRightAfterAListChangeListsTheNewQueueAndTakesTheKeyboard)
{
    auto c = popUp(QStringLiteral("fendrel_mono"));
    JWPopUpButton *popup = c->printerPopupButton();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(c->view());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_FALSE(c->isUpdatingPrinterPopupMenu());

    const QString title = QStringLiteral("Fendrel Late Arrival (Annex)");
    bool pendingAtClick = false, clicked = false, listedAtOpening = false;
    // The user's click arrives in the turn after the list's rebuild, before any idle turn.
    const HXObservationToken token = HXNotificationCenter::defaultCenter().addObserver(
        kJWKnownPrinterListChangedNotification, nullptr, [&](const HXNotification &) {
            const bool listed = std::any_of(
                c->printerListController()->printerList().cbegin(), c->printerListController()->printerList().cend(),
                [](const auto &w) { return w && w->printerID() == QStringLiteral("fendrel_late"); });
            if (!listed || clicked)
                return;
            clicked = true;
            QMetaObject::invokeMethod(popup, [&] {
                pendingAtClick = c->isUpdatingPrinterPopupMenu();
                QTest::mouseClick(popup, Qt::LeftButton);
                listedAtOpening = popup->menu()->isVisible() && popup->itemWithTitle(QStringLiteral("Fendrel Late Arrival (Annex)"));
            }, Qt::QueuedConnection);
        });
    ASSERT_TRUE(PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-p"), QStringLiteral("fendrel_late"),
                                  QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                                  QStringLiteral("-D"), QStringLiteral("Fendrel Late Arrival"), QStringLiteral("-L"),
                                  QStringLiteral("Annex"), QStringLiteral("-P"),
                                  QStringLiteral("/usr/share/ppd/cupsfilters/pxlmono.ppd")})
                    .ok());
    const auto removeQueue = qScopeGuard(
        [] { PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-x"), QStringLiteral("fendrel_late")}); });
    ASSERT_TRUE(processEventsUntil([&] { return popup->menu()->isVisible(); }, 15000));
    EXPECT_TRUE(pendingAtClick) << "the click came after the menu had caught up: nothing shown here";
    EXPECT_TRUE(listedAtOpening) << "the menu opened without the new queue";
    QAction *late = popup->itemWithTitle(title);
    ASSERT_TRUE(late) << readBack(popup).join(u'|').toStdString();
    EXPECT_EQ(popup->titleOfSelectedItem(), QStringLiteral("Fendrel Mono (Office 1)"));

    // The arrow keys walk the open menu to it; Return chooses it.
    for (int i = 0; i < popup->menu()->actions().size() && popup->menu()->activeAction() != late; ++i)
        QTest::keyClick(popup->menu(), Qt::Key_Down);
    ASSERT_EQ(popup->menu()->activeAction(), late);
    QTest::keyClick(popup->menu(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return info->currentPrinter()->printerID() == QStringLiteral("fendrel_late"); }));
    EXPECT_EQ(popup->titleOfSelectedItem(), title);
    EXPECT_FALSE(popup->menu()->isVisible());

    // Nothing changed since: the menu that opens is the one built, arrow keys walk it.
    processEventsFor(100);
    const QList<QAction *> before = popup->menu()->actions();
    QTest::mouseClick(popup, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return popup->menu()->isVisible(); }));
    EXPECT_EQ(popup->menu()->actions(), before);
    QTest::keyClick(popup->menu(), Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([&] { return !popup->menu()->isVisible(); }));
    EXPECT_EQ(info->currentPrinter()->printerID(), QStringLiteral("fendrel_late"));
}

// The printer items of the menu, submenus included.
int printerItemCount(QMenu *menu)
{
    int n = 0;
    for (QAction *a : menu->actions()) {
        if (QMenu *sub = a->menu<QMenu *>())
            n += printerItemCount(sub);
        else if (const auto printer = JWPrinterSelectionController::printerOfItem(a); printer && !printer->isGeneric())
            ++n;
    }
    return n;
}

// The list's first answer is in the menu in the turn it arrives, every queue of it, with the
// current printer selected, while a remembered printer whose address no longer answers is looked
// up aside; later changes (a queue added, then removed while the menu is open) still reach it.
// Nothing asks the scheduler on the main thread meanwhile.
TEST_F(PrinterRowsTest, FirstListFillsThePopUpAsItArrivesBesideASilentRememberedPrinter)
{
    const fendrel::test::SavedFile accounts(KQDefaults::NimboltPrintersPath());
    QDir().mkpath(QFileInfo(accounts.path()).path());
    {
        QSaveFile records(accounts.path());
        ASSERT_TRUE(records.open(QIODevice::WriteOnly));
        records.write(R"({"printers": [{"uuid": "4853249f-c185-31f4-642d-077165169784",
            "printerURLs": ["ipp://127.0.0.1:1/ipp/print"], "displayName": "Office",
            "lastUsedDate": "2026-12-28T01:00:00.000Z"}]})");
        ASSERT_TRUE(records.commit());
    }
    const QString queue = QStringLiteral("fendrel_brief");
    const QString title = QStringLiteral("Fendrel Brief Visit (Hall)");
    const auto removeQueue = qScopeGuard([&] { PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-x"), queue}); });
    info->setCurrentPrinter(wrapperFor(info, QStringLiteral("fendrel_color")));
    struct Refusing {
        Refusing() { JWSetMainThreadRequests(JWMainThreadRequests::Refuse); }
        ~Refusing() { JWSetMainThreadRequests(JWMainThreadRequests::Allow); }
    } refusing;
    const int requestsBefore = JWMainThreadRequestCount();

    auto c = std::make_unique<JWPrinterSelectionController>();
    c->initWithInterfaceName(QStringLiteral("ui/JWPrinterSelection"), FendrelBundle());
    ASSERT_TRUE(c->view());
    JWPopUpButton *popup = c->printerPopupButton();
    ASSERT_TRUE(popup);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(c->view());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Heard after the pop-up's own observer, in the same turn.
    int listed = -1, itemsAtArrival = -1;
    bool buildingAtArrival = true;
    QString selectedAtArrival;
    const HXObservationToken token = HXNotificationCenter::defaultCenter().addObserver(
        kJWKnownPrinterListChangedNotification, nullptr, [&](const HXNotification &) {
            if (listed >= 0 || c->printerListController()->printerList().isEmpty())
                return;
            listed = int(c->printerListController()->printerList().size());
            itemsAtArrival = printerItemCount(popup->menu());
            buildingAtArrival = c->isUpdatingPrinterPopupMenu();
            selectedAtArrival = popup->titleOfSelectedItem();
        });
    c->setPrintInfo(info);
    ASSERT_TRUE(processEventsUntil([&] { return listed >= 0; }, 15000));
    EXPECT_GT(listed, 5);
    EXPECT_EQ(itemsAtArrival, listed) << "the menu did not list every printer as the list came";
    EXPECT_FALSE(buildingAtArrival);
    EXPECT_EQ(selectedAtArrival, QStringLiteral("Fendrel Color (Office 2)"));
    EXPECT_FALSE(itemTitled(popup, QStringLiteral("Office"))) << "no queue is at the remembered address";

    // A queue added while the panel is open, then removed while the menu is open.
    ASSERT_TRUE(PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-p"), queue, QStringLiteral("-E"),
                                  QStringLiteral("-v"), QStringLiteral("file:///dev/null"), QStringLiteral("-D"),
                                  QStringLiteral("Fendrel Brief Visit"), QStringLiteral("-L"), QStringLiteral("Hall"),
                                  QStringLiteral("-P"), QStringLiteral("/usr/share/ppd/cupsfilters/pxlmono.ppd")})
                    .ok());
    EXPECT_TRUE(processEventsUntil([&] { return itemTitled(popup, title) && !c->isUpdatingPrinterPopupMenu(); }, 15000))
        << readBack(popup).join(u'|').toStdString();
    QTest::mouseClick(popup, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return popup->menu()->isVisible(); }));
    ASSERT_TRUE(PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-x"), queue}).ok());
    EXPECT_TRUE(processEventsUntil([&] { return !itemTitled(popup, title) && !c->isUpdatingPrinterPopupMenu(); }, 15000))
        << readBack(popup).join(u'|').toStdString();
    EXPECT_EQ(popup->titleOfSelectedItem(), QStringLiteral("Fendrel Color (Office 2)"));
    // The user picks another printer from the open menu by the keyboard.
    QAction *mono = itemTitled(popup, QStringLiteral("Fendrel Mono (Office 1)"));
    ASSERT_TRUE(mono);
    if (!popup->menu()->isVisible()) {
        QTest::mouseClick(popup, Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return popup->menu()->isVisible(); }));
    }
    for (int i = 0; i < popup->menu()->actions().size() && popup->menu()->activeAction() != mono; ++i)
        QTest::keyClick(popup->menu(), Qt::Key_Down);
    ASSERT_EQ(popup->menu()->activeAction(), mono);
    QTest::keyClick(popup->menu(), Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&] { return info->currentPrinter()->printerID() == QStringLiteral("fendrel_mono"); }));
    EXPECT_EQ(popup->titleOfSelectedItem(), QStringLiteral("Fendrel Mono (Office 1)"));
    EXPECT_EQ(JWMainThreadRequestCount(), requestsBefore) << "the scheduler was asked on the main thread";
}

TEST_F(PrinterRowsTest, AddedPrinterIsTakenOnceAfterAddPrinterOnly)
{
    auto c = popUp(QStringLiteral("fendrel_mono"));
    auto post = [](const QString &id) {
        HXDistributedNotificationCenter::defaultCenter().postNotification(kJWAddPrinterTerminateNotification, id);
        processEventsFor(100);
    };
    post(QStringLiteral("fendrel_color"));
    EXPECT_EQ(info->currentPrinter()->printerID(), QStringLiteral("fendrel_mono")) << "not asked for";

    {
        const SetupToolOnPath tool;
        c->showAddPrinter();
        c->showAddPrinter();
    }
    EXPECT_TRUE(c->isWaitingForAddedPrinter());

    const struct {
        const char *id;
        const char *currentAfter;
        bool stillWaiting;
    } steps[] = {
        {"", "fendrel_mono", true},             // not a printer ID
        {"fendrel_no_such", "fendrel_mono", true}, // no such queue
        {"fendrel_color", "fendrel_color", false},
        {"fendrel_op", "fendrel_color", false},  // once only
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.id);
        post(QString::fromLatin1(s.id));
        // The queue is opened on a worker before it becomes current.
        processEventsUntil([&] { return info->currentPrinter()->printerID() == QString::fromLatin1(s.currentAfter); });
        processEventsFor(200);
        EXPECT_EQ(info->currentPrinter()->printerID(), QString::fromLatin1(s.currentAfter));
        EXPECT_EQ(c->isWaitingForAddedPrinter(), s.stillWaiting);
    }
}

// A printer the user added, or a queue the creation sheet made, becomes current without the main
// thread asking the scheduler anything; a panel closed before the answer is left alone.
TEST_F(PrinterRowsTest, AddedAndCreatedQueuesBecomeCurrentWithoutAMainThreadRequest)
{
    auto c = popUp(QStringLiteral("fendrel_mono"));
    JWPopUpButton *popup = c->printerPopupButton();
    struct Refusing {
        Refusing() { JWSetMainThreadRequests(JWMainThreadRequests::Refuse); }
        ~Refusing() { JWSetMainThreadRequests(JWMainThreadRequests::Allow); }
    } refusing;
    const int before = JWMainThreadRequestCount();
    {
        const SetupToolOnPath tool;
        popup->chooseItem(itemTitled(popup, kJWAddPrinterText));
    }
    ASSERT_TRUE(processEventsUntil([&] { return c->isWaitingForAddedPrinter(); }));
    HXDistributedNotificationCenter::defaultCenter().postNotification(kJWAddPrinterTerminateNotification,
                                                                      QStringLiteral("fendrel_color"));
    ASSERT_TRUE(processEventsUntil([&] { return info->currentPrinter()->printerID() == QStringLiteral("fendrel_color"); }));
    EXPECT_FALSE(c->isWaitingForAddedPrinter());
    EXPECT_TRUE(processEventsUntil([&] { return popup->titleOfSelectedItem() == QStringLiteral("Fendrel Color (Office 2)"); }));

    // What the queue-creation sheet reports when it made a queue.
    c->queueCreationCompleted(QStringLiteral("fendrel_op"));
    ASSERT_TRUE(processEventsUntil([&] { return info->currentPrinter()->printerID() == QStringLiteral("fendrel_op"); }));
    processEventsFor(100);
    EXPECT_EQ(JWMainThreadRequestCount(), before) << "the scheduler was asked from the main thread";

    c->queueCreationCompleted(QStringLiteral("fendrel_color"));
    c.reset();
    processEventsFor(300);
    EXPECT_EQ(info->currentPrinter()->printerID(), QStringLiteral("fendrel_op")) << "the closed pop-up switched nothing";
}

TEST_F(PrinterRowsTest, FailedQueueCreationShowsTheCurrentPrinterAndTellsTheUser)
{
    auto c = popUp(QStringLiteral("fendrel_mono"));
    JWPopUpButton *popup = c->printerPopupButton();
    QTcpServer nothing;
    nothing.listen(QHostAddress::LocalHost, 0);
    const int deadPort = nothing.serverPort();
    nothing.close();
    KQPrinter::Description d;
    d.displayName = QStringLiteral("Gone Printer");
    d.uuid = QStringLiteral("9b0c2f4e-0000-4000-8000-0000000000bb");
    d.nearbyURL = QUrl(QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(deadPort));
    auto gone = std::make_shared<KQPrinter>(d);
    JWPrinterListController::firstController()->addPrinter(gone, false);
    ASSERT_TRUE(processEventsUntil([&] { return itemTitled(popup, QStringLiteral("Gone Printer")); }));

    HXScriptedAlertResponder alerts;
    HXSheetPresenter::setResponder([](QDialog *, HXSheetPresenter::Mode, QWidget *) { return HXSheetPresenter::kShowForReal; });
    popup->chooseItem(itemTitled(popup, QStringLiteral("Gone Printer")));
    ASSERT_TRUE(c->queueCreationController());
    c->selectPrinter(itemTitled(popup, QStringLiteral("Gone Printer"))); // a second choice does not stack
    ASSERT_TRUE(processEventsUntil([&] { return alerts.count() > 0; }, 30000));
    HXSheetPresenter::setResponder({});
    alerts.flush();
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText, kJWAddPrinterFailedText);
    EXPECT_EQ(info->currentPrinter()->printerID(), QStringLiteral("fendrel_mono"));
    ASSERT_TRUE(processEventsUntil([&] { return popup->titleOfSelectedItem() == QStringLiteral("Fendrel Mono (Office 1)"); }));
    EXPECT_TRUE(processEventsUntil([&] { return !c->queueCreationController(); }, 2000)) << "the sheet is let go";
    JWPrinterListController::firstController()->removePrinter(gone, false);
}

TEST_F(PrinterRowsTest, NearbyPrinterWithoutAQueueCreationSheetTellsTheUser)
{
    auto c = popUp(QStringLiteral("fendrel_mono"));
    JWPopUpButton *popup = c->printerPopupButton();
    KQPrinter::Description d;
    d.displayName = QStringLiteral("Web Only Printer");
    d.uuid = QStringLiteral("9b0c2f4e-0000-4000-8000-0000000000cc");
    d.nearbyURL = QUrl(QStringLiteral("http://127.0.0.1:1/print")); // no address a queue can be made for
    auto webOnly = std::make_shared<KQPrinter>(d);
    JWPrinterListController::firstController()->addPrinter(webOnly, false);
    ASSERT_TRUE(processEventsUntil([&] { return itemTitled(popup, QStringLiteral("Web Only Printer")); }));

    HXScriptedAlertResponder alerts;
    popup->chooseItem(itemTitled(popup, QStringLiteral("Web Only Printer")));
    alerts.flush();
    EXPECT_FALSE(c->queueCreationController());
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().messageText, kJWAddPrinterFailedText);
    EXPECT_EQ(info->currentPrinter()->printerID(), QStringLiteral("fendrel_mono"));
    EXPECT_TRUE(processEventsUntil([&] { return popup->titleOfSelectedItem() == QStringLiteral("Fendrel Mono (Office 1)"); }));
    JWPrinterListController::firstController()->removePrinter(webOnly, false);
}

TEST_F(PrinterRowsTest, StateRowAndSectionFollowTheCurrentPrinter)
{
    auto section = std::make_unique<JWPrinterOptionsSectionController>();
    section->initWithInterfaceName(QStringLiteral("ui/JWPrinterOptionsSection"), FendrelBundle());
    ASSERT_TRUE(section->view());
    ASSERT_TRUE(section->printerSelectionController());
    JWPrinterStateController *row = section->printerStateController();
    ASSERT_TRUE(row && row->printerStateReasonsTextField());
    info->setCurrentPrinter(wrapperFor(info, QStringLiteral("fendrel_mono")));
    section->setPrintInfo(info);
    HXStackView *stack = section->printerOptionsStackView();

    const struct {
        const char *queue;
        bool shown;
        const char *textContains;
    } cases[] = {
        {"fendrel_stopped", true, "The printer is stopped."},
        {"fendrel_mono", false, ""},
        {"fendrel_stopped", true, "The printer is stopped."},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.queue);
        info->setCurrentPrinter(wrapperFor(info, QString::fromLatin1(k.queue)));
        // At once, without waiting for a rebuild.
        EXPECT_EQ(row->shouldBeShown(), k.shown);
        EXPECT_TRUE(row->printerStateReasonsTextField()->text().contains(QString::fromLatin1(k.textContains)));
        EXPECT_EQ(k.shown, row->printerStateReasonsTextField()->text() != QString());
        EXPECT_EQ(stack->visibilityPriority(row->view()) != 0, k.shown);
        EXPECT_EQ(stack->visibilityPriority(section->printerSelectionController()->separatorLineView()) != 0, !k.shown);
        EXPECT_EQ(row->observedPrinter(), info->currentPrinter());
    }
    EXPECT_TRUE(section->shouldAllowPrint()) << "no required job security here";
}

// The panel starts on a printer it made itself before the list existed; the list's rebuilds must
// reach that very wrapper, so the state row and the pop-up follow the queue as it changes.
TEST_F(PrinterRowsTest, StartUpPrinterFollowsItsQueuesState)
{
    const QString queue = QStringLiteral("fendrel_color");
    struct Restore {
        QString queue;
        ~Restore() { PrintSystem::run({QStringLiteral("cupsenable"), queue}); }
    } restore{queue};
    auto section = std::make_unique<JWPrinterOptionsSectionController>();
    section->initWithInterfaceName(QStringLiteral("ui/JWPrinterOptionsSection"), FendrelBundle());
    ASSERT_TRUE(section->view());
    JWPrinterStateController *row = section->printerStateController();
    ASSERT_TRUE(row && row->printerStateReasonsTextField());
    const auto startUp = wrapperFor(info, queue);
    info->setCurrentPrinter(startUp);
    section->setPrintInfo(info);
    JWPopUpButton *popup = section->printerSelectionController()->printerPopupButton();
    ASSERT_TRUE(processEventsUntil([&] { return itemTitled(popup, QStringLiteral("Fendrel Mono (Office 1)")); }, 10000));
    EXPECT_FALSE(row->shouldBeShown());

    ASSERT_TRUE(PrintSystem::run({QStringLiteral("cupsdisable"), queue}).ok());
    EXPECT_TRUE(processEventsUntil(
        [&] { return row->printerStateReasonsTextField()->text().contains(QStringLiteral("The printer is stopped.")); },
        15000))
        << qPrintable(row->printerStateReasonsTextField()->text());
    EXPECT_TRUE(row->shouldBeShown());
    EXPECT_EQ(popup->titleOfSelectedItem(), QStringLiteral("Fendrel Color (Office 2)"));
    EXPECT_EQ(info->currentPrinter(), startUp);
}

class SilentPrinter {
public:
    // A loopback port that takes connections and never answers.
    SilentPrinter()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(fd, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentPrinter() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

TEST_F(PrinterRowsTest, InformationPaneSupplyLevels)
{
    auto pane = std::make_unique<JWPrinterInfoController>();
    pane->initWithInterfaceName(QStringLiteral("ui/JWPrinterInfo"), FendrelBundle());
    ASSERT_TRUE(pane->view());
    ASSERT_TRUE(pane->supplyLevelsView() && pane->suppliesInfoAvailableTextField());
    info->setCurrentPrinter(wrapperFor(info, QStringLiteral("fendrel_ipp")));
    pane->setPrintInfo(info);
    EXPECT_TRUE(pane->shouldBeShown());
    EXPECT_EQ(pane->printerName()->text(), QStringLiteral("Fendrel IPP Everywhere"));
    EXPECT_EQ(pane->printerLocation()->text(), QStringLiteral("Test bench"));
    ASSERT_TRUE(processEventsUntil([&] { return !pane->suppliesDict().isEmpty(); }, 15000));
    QStringList names;
    QList<int> levels;
    for (const auto &r : pane->supplyLevelsView()->rows()) {
        names << r.name;
        levels << r.level;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Black Toner"), QStringLiteral("Cyan Toner"),
                                  QStringLiteral("Magenta Toner"), QStringLiteral("Yellow Toner")}));
    EXPECT_EQ(levels, (QList<int>{80, 60, 40, 20}));
    EXPECT_EQ(pane->supplyLevelsView()->parentWidget(), pane->supplyLevelsSection());
    EXPECT_FALSE(pane->isTimeoutRunning());
    EXPECT_FALSE(pane->securityDisclaimerView()->isVisibleTo(pane->view())) << "driverless: no driver notice";

    // A fax queue: no query, the supply block leaves the stack and comes back after it.
    info->setCurrentPrinter(wrapperFor(info, QStringLiteral("fendrel_fax")));
    EXPECT_TRUE(pane->supplyViewWasRemoved());
    EXPECT_FALSE(pane->printerInfoStackView()->arrangedSubviews().contains(pane->supplyLevelsMainView()));

    // A printer that never answers: gathering, then not available after the time-out.
    SilentPrinter silent;
    const QString queue = QStringLiteral("fendrel_rows_silent");
    ASSERT_TRUE(PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                  QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(silent.port), QStringLiteral("-P"),
                                  QStringLiteral("/usr/share/ppd/cupsfilters/pxlmono.ppd")}).ok());
    JWPrinterInfoController::setSuppliesTimeoutMs(1500);
    info->setCurrentPrinter(wrapperFor(info, queue));
    JWPrinterInfoController::setSuppliesTimeoutMs(10000);
    EXPECT_FALSE(pane->supplyViewWasRemoved());
    EXPECT_TRUE(pane->printerInfoStackView()->arrangedSubviews().contains(pane->supplyLevelsMainView()));
    EXPECT_EQ(pane->suppliesInfoAvailableTextField()->text(), QStringLiteral("Gathering Supplies Information"));
    EXPECT_TRUE(pane->isTimeoutRunning());
    ASSERT_TRUE(processEventsUntil([&] { return pane->suppliesCheckComplete(); }, 5000));
    EXPECT_EQ(pane->suppliesInfoAvailableTextField()->text(), QStringLiteral("Information Not Available"));
    EXPECT_FALSE(pane->suppliesCheckerProgressIndicator()->isVisibleTo(pane->view()));
    EXPECT_TRUE(pane->suppliesDict().isEmpty());
    PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-x"), queue});
}

TEST_F(PrinterRowsTest, SupplyCheckThatCannotStartEndsWithTheQueryTimeOut)
{
    // A nearby printer without a queue yet: there is nothing to ask for its supplies.
    KQPrinter::Description d;
    d.displayName = QStringLiteral("Nearby Without Queue");
    d.uuid = QStringLiteral("9b0c2f4e-0000-4000-8000-0000000000dd");
    d.nearbyURL = QUrl(QStringLiteral("ipp://127.0.0.1:1/ipp/print"));
    info->setCurrentPrinter(HXPrinterWrapper::initWithKQPrinter(std::make_shared<KQPrinter>(d), info));
    auto pane = std::make_unique<JWPrinterInfoController>();
    pane->initWithInterfaceName(QStringLiteral("ui/JWPrinterInfo"), FendrelBundle());
    ASSERT_TRUE(pane->view());
    JWPrinterInfoController::setSuppliesTimeoutMs(500);
    pane->setPrintInfo(info);
    JWPrinterInfoController::setSuppliesTimeoutMs(10000);
    ASSERT_TRUE(pane->shouldBeShown());
    EXPECT_TRUE(processEventsUntil([&] { return pane->suppliesCheckComplete(); }, 3000));
    EXPECT_EQ(pane->suppliesInfoAvailableTextField()->text(), QStringLiteral("Information Not Available"));
    EXPECT_FALSE(pane->suppliesCheckerProgressIndicator()->isVisibleTo(pane->view()));
}

} // namespace
