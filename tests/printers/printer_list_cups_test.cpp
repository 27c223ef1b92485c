// The printer list over the private printing system: which queues it lists and in which section,
// how it follows queues added and deleted with lpadmin (one coalesced rebuild, wrappers reused),
// the nearby printers the browser reports, and the managed switch for direct-connect queues.
#include "panel/JWPrinterListController.h"

#include "model/HXPrinterWrapper.h"
#include "platform/discovery/KQDefaults.h"
#include "platform/discovery/KQPrinter.h"
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXPrintInfo.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWPrinterPrivate.h"
#include "support/PrintSystem.h"
#include "support/SavedFile.h"
#include "support/TestApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using fendrel::test::PrintSystem;
using fendrel::test::processEventsFor;
using fendrel::test::processEventsUntil;

namespace {

// Counts the list's rebuilds (every rebuild ends with the known-printers notification).
struct RebuildCounter {
    int count = 0;
    HXObservationToken token = HXNotificationCenter::defaultCenter().addObserver(
        kJWKnownPrinterListChangedNotification, nullptr, [this](const HXNotification &) { ++count; });
};

QStringList ids(const JWPrinterListController::WrapperList &list)
{
    QStringList out;
    for (const auto &w : list)
        out << (w->hasLocalQueue() ? w->printerID() : QStringLiteral("nearby:") + w->name());
    return out;
}

std::shared_ptr<HXPrinterWrapper> byID(const JWPrinterListController::WrapperList &list, const QString &id)
{
    for (const auto &w : list)
        if (w->hasLocalQueue() && w->printerID() == id)
            return w;
    return nullptr;
}

std::shared_ptr<KQPrinter> nearbyPrinter(const QString &name, const QString &uuid)
{
    KQPrinter::Description d;
    d.displayName = name;
    d.uuid = uuid;
    d.nearbyURL = QUrl(QStringLiteral("ipp://192.0.2.7:631/ipp/print"));
    d.serviceType = QStringLiteral("_ipp._tcp");
    d.documentFormats = {QStringLiteral("image/pwg-raster")};
    return std::make_shared<KQPrinter>(d);
}

class PrinterListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(PrintSystem::use());
        fendrel::test::ensureApp();
    }
    void SetUp() override
    {
        printInfo = HXPrintInfo::create();
        list = JWPrinterListController::initWithPrintInfo(printInfo);
    }
    // Starts listening and waits for the first rebuild.
    void listen()
    {
        RebuildCounter rebuilds;
        list->startListeningForJWPrinterListChanged();
        ASSERT_TRUE(processEventsUntil([&] { return rebuilds.count > 0; }, 10000));
    }

    std::shared_ptr<HXPrintInfo> printInfo;
    std::shared_ptr<JWPrinterListController> list;
};

TEST_F(PrinterListTest, ListsEveryFavouriteQueueInItsSection)
{
    EXPECT_TRUE(list->printerList().isEmpty()) << "made empty, not built";
    list->updatingPrinterListOnMain();
    const auto all = list->printerListForDisplayType(kJWPrinterDisplayAll);
    EXPECT_EQ(ids(all), ids(list->printerList()));

    const struct {
        const char *queue;
        int64_t displayType;
    } cases[] = {
        {"fendrel_mono", kJWPrinterDisplayOtherQueues},  {"fendrel_color", kJWPrinterDisplayOtherQueues},
        {"fendrel_op", kJWPrinterDisplayOtherQueues},    {"fendrel_stopped", kJWPrinterDisplayOtherQueues},
        {"fendrel_class", kJWPrinterDisplayOtherQueues}, {"fendrel_ipp", kJWPrinterDisplayNimboltAndWiskel},
        {"fendrel_fax", kJWPrinterDisplayFax},           {"fendrel_account", kJWPrinterDisplayOtherQueues},
        {"fendrel_custom", kJWPrinterDisplayOtherQueues},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.queue);
        auto w = byID(all, QString::fromLatin1(c.queue));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->displayType(), c.displayType);
        EXPECT_TRUE(list->printerListForDisplayType(c.displayType).contains(w));
        EXPECT_TRUE(list->printersWithLocalQueue().contains(w));
    }
    EXPECT_TRUE(list->printerListForDisplayType(kJWPrinterDisplayNearby).isEmpty());
}

// The list asked for at the entry point serves a new controller's first rebuild; any other
// rebuild asks afresh, so a queue added since is listed.
TEST_F(PrinterListTest, TheListAskedForEarlyServesOnlyAFirstRebuild)
{
    JWPrinterListController::prefetchPrinterList();
    listen();
    EXPECT_TRUE(byID(list->printerList(), QStringLiteral("fendrel_mono")));

    JWPrinterListController::prefetchPrinterList();
    const QString queue = QStringLiteral("fendrel_list_early");
    ASSERT_TRUE(PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-p"), queue, QStringLiteral("-E"),
                                  QStringLiteral("-v"), QStringLiteral("file:///dev/null"), QStringLiteral("-P"),
                                  QStringLiteral("/usr/share/ppd/cupsfilters/pxlmono.ppd")}).ok());
    auto other = JWPrinterListController::initWithPrintInfo(printInfo);
    other->updatePrinterList(); // not a first list: asks afresh
    EXPECT_TRUE(processEventsUntil([&] { return byID(other->printerList(), queue) != nullptr; }, 10000));
    ASSERT_TRUE(PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-x"), queue}).ok());
    // The listening list's rebuilds for the queue happen here, not in the next test, which counts
    // rebuilds.
    // (It may never see the queue when the addition and deletion come to it as one change.)
    processEventsUntil([&] { return byID(list->printerList(), queue) != nullptr; }, 3000);
    EXPECT_TRUE(processEventsUntil([&] { return !byID(list->printerList(), queue); }, 15000));
}

TEST_F(PrinterListTest, FollowsQueuesAddedAndDeletedReusingWrappers)
{
    listen();
    const auto before = list->printerList();
    const QString queue = QStringLiteral("fendrel_list_added");
    ASSERT_TRUE(PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-p"), queue, QStringLiteral("-E"),
                                  QStringLiteral("-v"), QStringLiteral("file:///dev/null"), QStringLiteral("-P"),
                                  QStringLiteral("/usr/share/ppd/cupsfilters/pxlmono.ppd")}).ok());
    RebuildCounter rebuilds;
    ASSERT_TRUE(processEventsUntil([&] { return byID(list->printerList(), queue) != nullptr; }, 15000))
        << "the added queue never appeared";
    EXPECT_EQ(rebuilds.count, 1) << "a change is one coalesced rebuild";
    for (const auto &w : before)
        EXPECT_EQ(byID(list->printerList(), w->printerID()), w) << "wrapper of " << w->printerID().toStdString()
                                                                << " replaced";

    const auto added = byID(list->printerList(), queue);
    ASSERT_TRUE(PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-x"), queue}).ok());
    ASSERT_TRUE(processEventsUntil([&] { return byID(list->printerList(), queue) == nullptr; }, 15000))
        << "the deleted queue stayed";
    EXPECT_EQ(ids(list->printerList()), ids(before));
    for (const auto &w : before)
        EXPECT_EQ(byID(list->printerList(), w->printerID()), w);
}

TEST_F(PrinterListTest, CoalescesBurstsIntoOneRebuild)
{
    listen();
    processEventsFor(300);
    RebuildCounter rebuilds;
    QElapsedTimer clock;
    clock.start();
    // Three notify names within 50 ms: one rebuild, about 0.2 s after the first.
    for (const QString &name : {kJWNotifyPrinterListChange, kJWNotifyFavoritesChange, kJWNotifyPrinterHistoryChange}) {
        HXNotificationCenter::defaultCenter().postNotification(name);
        processEventsFor(15);
    }
    ASSERT_TRUE(processEventsUntil([&] { return rebuilds.count > 0; }, 3000));
    EXPECT_GE(clock.elapsed(), 190);
    processEventsFor(300);
    EXPECT_EQ(rebuilds.count, 1);
    EXPECT_FALSE(list->pendingPrinterListChanged());

    // A message after the burst has been handled schedules the next one.
    HXNotificationCenter::defaultCenter().postNotification(kJWNotifyPrinterListChange);
    ASSERT_TRUE(processEventsUntil([&] { return rebuilds.count == 2; }, 3000));

    // Stopped: messages change nothing.
    list->stopListeningForJWPrinterListChanged();
    HXNotificationCenter::defaultCenter().postNotification(kJWNotifyPrinterListChange);
    processEventsFor(400);
    EXPECT_EQ(rebuilds.count, 2);
}

TEST_F(PrinterListTest, RebuildClearsStateReasonsSoTheyAreReadAgain)
{
    list->updatingPrinterListOnMain();
    auto stopped = byID(list->printerList(), QStringLiteral("fendrel_stopped"));
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->isStopped());
    const QString errorBefore = stopped->printerErrorString();
    int told = 0;
    HXObservationToken t = stopped->observe(QStringLiteral("printerStateReasons"), [&] { ++told; });
    list->updatingPrinterListOnMain();
    EXPECT_EQ(byID(list->printerList(), QStringLiteral("fendrel_stopped")), stopped);
    EXPECT_GE(told, 1);
    EXPECT_EQ(stopped->printerErrorString(), errorBefore);
    EXPECT_FALSE(errorBefore.isEmpty());
}

TEST_F(PrinterListTest, NearbyPrintersReachEveryListOnce)
{
    list->updatingPrinterListOnMain();
    auto other = JWPrinterListController::initWithPrintInfo(printInfo);
    other->updatingPrinterListOnMain();
    auto first = JWPrinterListController::firstController();
    ASSERT_TRUE(first);
    ASSERT_TRUE(JWPrinterListController::nearbyKQPrinters().has_value()) << "tests run as a print administrator";

    int listChanged = 0;
    HXObservationToken t = HXNotificationCenter::defaultCenter().addObserver(
        kJWNearbyPrinterListChangedNotification, nullptr, [&](const HXNotification &) { ++listChanged; });
    const auto nearby = nearbyPrinter(QStringLiteral("Hall Printer"), QStringLiteral("5a1e8c2e-0000-4000-8000-000000000001"));
    const auto sameAgain = nearbyPrinter(QStringLiteral("Hall Printer"), QStringLiteral("5A1E8C2E-0000-4000-8000-000000000001"));
    first->addPrinter(nearby, true);
    first->addPrinter(sameAgain, false);
    first->addPrinter(nearbyPrinter(QStringLiteral("Queue @ ipp://localhost:631/printers/x"), QStringLiteral("77")), false);
    first->addPrinter(nullptr, false);
    EXPECT_EQ(listChanged, 1) << "one at the end of the burst; the filtered printer tells nothing";

    for (const auto &l : {list, other}) {
        const auto section = l->printerListForDisplayType(kJWPrinterDisplayNearby);
        ASSERT_EQ(section.size(), 1);
        EXPECT_EQ(section.first()->name(), QStringLiteral("Hall Printer"));
        EXPECT_FALSE(section.first()->hasLocalQueue());
    }
    // A rebuild keeps the nearby printers (from the process-wide list).
    list->updatingPrinterListOnMain();
    EXPECT_EQ(list->printerListForDisplayType(kJWPrinterDisplayNearby).size(), 1);

    first->removePrinter(nearby, false);
    first->removePrinter(sameAgain, false);
    EXPECT_TRUE(list->printerListForDisplayType(kJWPrinterDisplayNearby).isEmpty());
    EXPECT_TRUE(other->printerListForDisplayType(kJWPrinterDisplayNearby).isEmpty());
    EXPECT_TRUE(JWPrinterListController::nearbyKQPrinters()->empty());
}

TEST_F(PrinterListTest, AccountListTakesOnlyDiscoveredPrinters)
{
    list->updatingPrinterListOnMain();
    const auto before = KQDefaults::NimboltPrinters().size();
    JWPrinterListController::addPrinterToNimbolt(byID(list->printerList(), QStringLiteral("fendrel_mono")));
    JWPrinterListController::addPrinterToNimbolt(byID(list->printerList(), QStringLiteral("fendrel_fax")));
    JWPrinterListController::addPrinterToNimbolt(nullptr);
    EXPECT_EQ(KQDefaults::NimboltPrinters().size(), before);
}

// Remembered printers are matched by address first: a rebuild opens no PPD on the main thread,
// and only the queue at a remembered address has its PPD (which holds the UUID) opened, by a
// worker, after which the queue joins the account section and the pop-up is told.
TEST_F(PrinterListTest, RememberedPrintersAreMatchedWithoutAskingTheSchedulerOnTheMainThread)
{
    const QString queue = QStringLiteral("fendrel_list_remembered");
    const QString uuid = QStringLiteral("7d3c1e52-9a0b-4c6f-8e21-5b4a3f2d1c09");
    QTcpServer closed; // a loopback address that answers nobody once closed
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(closed.serverPort());
    closed.close();
    QTemporaryDir dir;
    QFile source(QStringLiteral("/usr/share/ppd/cupsfilters/pxlmono.ppd"));
    QFile ppd(dir.filePath(QStringLiteral("remembered.ppd")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly) && ppd.open(QIODevice::WriteOnly));
    ppd.write(source.readAll() + "*PrinterUUID: \"" + uuid.toLatin1() + "\"\n");
    ppd.close();
    ASSERT_TRUE(PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-p"), queue, QStringLiteral("-E"),
                                  QStringLiteral("-v"), address, QStringLiteral("-P"), ppd.fileName()}).ok());
    const fendrel::test::SavedFile accounts(KQDefaults::NimboltPrintersPath());
    const auto restore = qScopeGuard([&] {
        JWSetMainThreadRequests(JWMainThreadRequests::Allow);
        PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-x"), queue});
    });
    QDir().mkpath(QFileInfo(accounts.path()).path());
    QSaveFile records(accounts.path());
    ASSERT_TRUE(records.open(QIODevice::WriteOnly));
    records.write(QStringLiteral(R"({"printers": [
        {"uuid": "%1", "printerURLs": ["%2"], "displayName": "Remembered", "lastUsedDate": "2026-12-28T01:00:00.000Z"},
        {"uuid": "4853249f-c185-31f4-642d-077165169784", "printerURLs": ["ipp://127.0.0.1:1/ipp/print"],
         "displayName": "Gone", "lastUsedDate": "2026-12-28T02:00:00.000Z"}]})")
                      .arg(uuid, address)
                      .toUtf8());
    ASSERT_TRUE(records.commit());

    JWSetMainThreadRequests(JWMainThreadRequests::Refuse);
    const int before = JWMainThreadRequestCount();
    // What the pop-up hears with the queue matched by then: the late match itself, or a rebuild
    // that came after the PPD was open.
    int announcedMatched = 0;
    std::vector<HXObservationToken> tokens;
    for (const QString &name : {kJWAccountPrinterMatchedNotification, kJWKnownPrinterListChangedNotification})
        tokens.push_back(HXNotificationCenter::defaultCenter().addObserver(name, nullptr, [&](const HXNotification &) {
            if (const auto w = byID(list->printerList(), queue); w && w->kqNimboltPrinter())
                ++announcedMatched;
        }));
    listen();
    std::shared_ptr<HXPrinterWrapper> remembered;
    EXPECT_TRUE(processEventsUntil([&] {
        remembered = byID(list->printerList(), queue);
        return remembered && remembered->kqNimboltPrinter();
    }, 15000)) << "the queue at the remembered address was never matched";
    const int after = JWMainThreadRequestCount();
    EXPECT_EQ(after, before) << "the scheduler was asked on the main thread";
    ASSERT_TRUE(remembered && remembered->kqNimboltPrinter());
    EXPECT_EQ(remembered->kqNimboltPrinter()->uuid().toUpper(), uuid.toUpper());
    EXPECT_TRUE(remembered->isNimboltPrinter());
    EXPECT_GE(announcedMatched, 1) << "the late match was not announced";
    for (const auto &w : list->printerList())
        if (w != remembered && w->kqNimboltPrinter())
            EXPECT_NE(w->kqNimboltPrinter()->displayName(), QStringLiteral("Remembered")) << qPrintable(w->name());
}

// Each queue of the list holds what the pop-up and the panel read of it, nothing asked for one
// printer alone: the driverless queue's picture address is asked when its picture is fetched
// (on a worker), and what comes is a picture the pop-up reads as PNG.
TEST_F(PrinterListTest, QueuesHoldOnlyWhatTheListShowsAndADriverlessQueueStillGetsItsPicture)
{
    QList<JWPrinter> queues;
    ASSERT_EQ(JWServerCreatePrinterList(nullptr, &queues), kJWNoErr);
    const auto release = qScopeGuard([&] {
        for (JWPrinter p : queues)
            JWRelease(p);
    });
    JWPrinter ipp = nullptr;
    for (JWPrinter p : queues) {
        SCOPED_TRACE(qPrintable(JWPrinterGetID(p)));
        for (const char *name : {"printer-icons", "printer-uri-supported", "marker-names", "marker-levels", "member-names"})
            EXPECT_FALSE(jwprinter::attribute(p, QString::fromLatin1(name)).isValid()) << name;
        EXPECT_FALSE(JWPrinterGetName(p).isEmpty());
        if (JWPrinterGetID(p) == QStringLiteral("fendrel_ipp"))
            ipp = p;
    }
    ASSERT_TRUE(ipp);
    EXPECT_TRUE(JWPrinterIsWiskel(ipp));
    EXPECT_EQ(JWPrinterGetNormalDeviceURI(ipp), QUrl(jwprinter::attributeString(ipp, QStringLiteral("device-uri"))).toString(QUrl::FullyEncoded));

    QByteArray png;
    JWStatus status = kJWParamErr;
    std::thread([&] { status = JWPrinterGetIconData(ipp, &png); }).join();
    ASSERT_EQ(status, kJWNoErr);
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_TRUE(jwprinter::attribute(ipp, QStringLiteral("printer-icons")).isValid()) << "the picture's address was never asked";
    EXPECT_FALSE(HXPrinterWrapper::imageFromPNGData(png).isNull());
    EXPECT_TRUE(HXPrinterWrapper::imageFromPNGData(QByteArray("GIF89a not a picture")).isNull());
}

TEST_F(PrinterListTest, ManagedSystemCanLeaveDirectConnectQueuesOut)
{
    const QString queue = QStringLiteral("fendrel_list_usb");
    ASSERT_TRUE(PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-p"), queue, QStringLiteral("-E"),
                                  QStringLiteral("-v"), QStringLiteral("usb://Fendrel/Desk%20Printer"), QStringLiteral("-P"),
                                  QStringLiteral("/usr/share/ppd/cupsfilters/pxlmono.ppd")}).ok());
    QTemporaryDir managed;
    auto writeManaged = [&](const QByteArray &json) {
        QSaveFile f(managed.filePath(QStringLiteral("printing-preferences.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
        ASSERT_TRUE(f.commit());
    };
    const struct {
        const char *json; // null: not managed
        bool usbListed;
    } cases[] = {
        {nullptr, true},
        {R"({"AllowLocalPrinters": false})", false},
        {R"({"AllowLocalPrinters": true})", true},
        {R"({"SomethingElse": 1})", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json ? c.json : "unmanaged");
        if (c.json) {
            writeManaged(c.json);
            qputenv("FENDREL_MANAGED_DIR", managed.path().toLocal8Bit());
        } else {
            qputenv("FENDREL_MANAGED_DIR", QDir(managed.path()).filePath(QStringLiteral("none")).toLocal8Bit());
        }
        auto l = JWPrinterListController::initWithPrintInfo(printInfo);
        l->updatingPrinterListOnMain();
        EXPECT_EQ(byID(l->printerList(), queue) != nullptr, c.usbListed);
        EXPECT_TRUE(byID(l->printerList(), QStringLiteral("fendrel_mono"))) << "other queues stay";
    }
    qunsetenv("FENDREL_MANAGED_DIR");
    PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-x"), queue});
}

} // namespace
