// Printer wrappers over the private scheduler's queues: identity, kinds and pop-up sections of PPD
// queues, the driverless queue, the class, the fax, an offline and a stopped queue, discovered
// printers without a queue, account records, and the reuse rule of a printer-list rebuild.
#include "printer_test_support.h"

#include "platform/discovery/KQNimboltPrinter.h"
#include "platform/discovery/KQPrinter.h"
#include "platform/hx/HXPrinter.h"

#include <cups/cups.h>

using fendrel::test::PrintSystem;
using printer_test::wrap;

namespace {

// Sets the queue's state reasons the way a backend reports them, through the scheduler.
bool setStateReasons(const char *queue, const char *reason)
{
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    char uri[256];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr, reason);
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
    return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

class PrinterWrapperKinds : public printer_test::PrintSystemTest {};

} // namespace

TEST_F(PrinterWrapperKinds, QueuesAnswerIdentityKindAndSection)
{
    // An offline queue of our own: the scheduler records "offline-report" for it.
    ASSERT_TRUE(PrintSystem::run({"lpadmin", "-p", "fendrel_wrap_offline", "-E", "-v", "file:///dev/null", "-D",
                                  "Fendrel Offline", "-P", "/usr/share/ppd/cupsfilters/pxlmono.ppd"})
                    .ok());
    ASSERT_TRUE(setStateReasons("fendrel_wrap_offline", "offline-report"));

    struct Row {
        const char *queue;
        const char *name;
        bool wiskel, fax, pool, stopped, offline;
        int64_t section;
    };
    const Row rows[] = {
        {"fendrel_mono", "Fendrel Mono", false, false, false, false, false, kJWPrinterDisplayOtherQueues},
        {"fendrel_op", "Fendrel OpenPrinting Color Laser", false, false, false, false, false, kJWPrinterDisplayOtherQueues},
        {"fendrel_ipp", "Fendrel IPP Everywhere", true, false, false, false, false, kJWPrinterDisplayNimboltAndWiskel},
        {"fendrel_class", nullptr, false, false, true, false, false, kJWPrinterDisplayOtherQueues},
        {"fendrel_fax", "Fendrel Fax", false, true, false, false, false, kJWPrinterDisplayFax},
        {"fendrel_stopped", "Fendrel Stopped", false, false, false, true, false, kJWPrinterDisplayOtherQueues},
        {"fendrel_wrap_offline", "Fendrel Offline", false, false, false, false, true, kJWPrinterDisplayOffline},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.queue);
        const auto w = wrap(r.queue, info);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->printerID(), QLatin1String(r.queue));
        if (r.name)
            EXPECT_EQ(w->name(), QLatin1String(r.name));
        EXPECT_FALSE(w->name().isEmpty());
        EXPECT_TRUE(w->hasLocalQueue());
        EXPECT_TRUE(w->hxPrinter());
        EXPECT_EQ(w->hxPrinter()->_printer(), w->jwPrinter());
        EXPECT_FALSE(w->isGeneric());
        EXPECT_EQ(w->isWiskel(), r.wiskel);
        EXPECT_EQ(w->isFax(), r.fax);
        EXPECT_EQ(w->isPrinterPool(), r.pool);
        EXPECT_EQ(w->isStopped(), r.stopped);
        EXPECT_EQ(w->isOffline(), r.offline);
        EXPECT_EQ(w->displayType(), r.section);
        EXPECT_FALSE(w->isDirectConnect());
        EXPECT_TRUE(w->isFavorite());
        EXPECT_TRUE(w->isAllowed());
        if (!r.pool)
            EXPECT_FALSE(w->makeModel().isEmpty());
        if (!r.pool)
            EXPECT_FALSE(w->printerURL().isEmpty());
        EXPECT_FALSE(w->printerImage().isNull());
    }
    EXPECT_EQ(wrap("fendrel_mono", info)->location(), QStringLiteral("Office 1"));
    EXPECT_EQ(wrap("fendrel_ipp", info)->printerURL(), QUrl(PrintSystem::ippURI()));

    // An offline fax belongs to the offline section, not the fax section.
    const auto fax = wrap("fendrel_fax", info);
    fax->setPrinterStateReasons(QStringList{QStringLiteral("offline-report")});
    EXPECT_EQ(fax->displayType(), kJWPrinterDisplayOffline);

    EXPECT_TRUE(PrintSystem::run({"lpadmin", "-x", "fendrel_wrap_offline"}).ok());
}

TEST_F(PrinterWrapperKinds, GenericPrinterAndTheToolkitPrinter)
{
    const auto generic = info->genericPrinter();
    ASSERT_TRUE(generic);
    EXPECT_TRUE(generic->isGeneric());
    EXPECT_EQ(generic->printerID(), QStringLiteral(" "));
    EXPECT_FALSE(generic->isWiskel());
    EXPECT_NE(info->genericPrinter(), generic); // a new wrapper each time

    const auto mono = wrap("fendrel_mono", info);
    const auto again = HXPrinterWrapper::initWithHXPrinter(mono->hxPrinter(), info);
    EXPECT_EQ(again->jwPrinter(), mono->jwPrinter());
    EXPECT_EQ(again->name(), mono->name());
    EXPECT_EQ(again->printInfo(), info);
}

TEST_F(PrinterWrapperKinds, WrappersHaveIdentityAndARebuildReusesThem)
{
    const auto first = wrap("fendrel_mono", info);
    const auto second = wrap("fendrel_mono", info);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isEqualToJWPrinter(second->jwPrinter()));
    EXPECT_TRUE(second->isEqualToJWPrinter(first->jwPrinter()));
    EXPECT_FALSE(first->isEqualToJWPrinter(wrap("fendrel_color", info)->jwPrinter()));

    // A rebuild lists fresh library printers; the wrapper that answers for one of them stays, and
    // only its state caches are emptied and read afresh.
    EXPECT_EQ(first->printerStateReasons(), QStringList());
    QList<JWPrinter> queues;
    ASSERT_EQ(JWServerCreatePrinterList(nullptr, &queues), kJWNoErr);
    std::shared_ptr<HXPrinterWrapper> reused;
    for (JWPrinter q : queues) {
        if (!reused && first->isEqualToJWPrinter(q))
            reused = first;
        JWRelease(q);
    }
    ASSERT_EQ(reused, first);
    int told = 0;
    const auto token = reused->observe(QStringLiteral("printerStateReasons"), [&] { ++told; });
    ASSERT_TRUE(setStateReasons("fendrel_mono", "toner-low-report"));
    EXPECT_EQ(reused->printerStateReasons(), QStringList()); // still the cache
    reused->setPrinterStateReasons(std::nullopt);
    reused->setLocalizedPrinterStateReasons(std::nullopt);
    reused->setPrinterErrorString(QString());
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(fendrel::test::processEventsUntil(
        [&] { reused->setPrinterStateReasons(std::nullopt);
              return reused->printerStateReasons().contains(QStringLiteral("toner-low-report")); }, 5000));
    EXPECT_TRUE(setStateReasons("fendrel_mono", "none"));
}

TEST_F(PrinterWrapperKinds, DiscoveredPrintersWithoutAQueue)
{
    KQPrinter::Description nearby;
    nearby.displayName = QStringLiteral("Office Laser (nearby)");
    nearby.uuid = QStringLiteral("5ad2a5e2-64d9-4c9d-9b58-6a3c4c0b8a11");
    nearby.nearbyURL = QUrl(QStringLiteral("ipp://office-laser.example/ipp/print"));
    nearby.location = QStringLiteral("Hall");
    const auto w = HXPrinterWrapper::initWithKQPrinter(std::make_shared<KQPrinter>(nearby), info);
    EXPECT_TRUE(w->isWiskel());
    EXPECT_FALSE(w->isFax());
    EXPECT_FALSE(w->hasLocalQueue());
    EXPECT_EQ(w->displayType(), kJWPrinterDisplayNearby);
    EXPECT_EQ(w->printerURL(), nearby.nearbyURL);
    EXPECT_EQ(w->name(), nearby.displayName);
    EXPECT_EQ(w->location(), QStringLiteral("Hall"));
    EXPECT_EQ(w->printerUUID(), nearby.uuid.toUpper());
    EXPECT_TRUE(w->isEqualToKQPrinter(std::make_shared<KQPrinter>(nearby)));
    EXPECT_TRUE(w->readyMedia().isEmpty()); // never queried without a queue

    // The same device as a queue: named by the queue's toolkit printer, still without a queue.
    KQPrinter::Description bench = nearby;
    bench.nearbyURL = QUrl(PrintSystem::ippURI());
    const auto atBench = HXPrinterWrapper::initWithKQPrinter(std::make_shared<KQPrinter>(bench), info);
    EXPECT_EQ(atBench->name(), QStringLiteral("Fendrel IPP Everywhere"));
    EXPECT_FALSE(atBench->hasLocalQueue());
    EXPECT_EQ(atBench->jwPrinter(), nullptr);
}

TEST_F(PrinterWrapperKinds, AccountRecordsMatchByUUIDAndURL)
{
    KQPrinter::Description d;
    d.displayName = QStringLiteral("Office Laser");
    d.uuid = QStringLiteral("5ad2a5e2-64d9-4c9d-9b58-6a3c4c0b8a11");
    d.nearbyURL = QUrl(QStringLiteral("ipp://office-laser.example/ipp/print"));
    const auto kq = std::make_shared<KQPrinter>(d);
    const QString upper = d.uuid.toUpper();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Row {
        QString uuid;
        QString url;
        bool matches;
    };
    const Row rows[] = {
        {upper, QStringLiteral("ipp://office-laser.example/ipp/print"), true},
        {d.uuid, QStringLiteral("ipp://office-laser.example:631/ipp/print?x=1#top"), true}, // port, query dropped
        {upper, QStringLiteral("ipp://other.example/ipp/print"), false},
        // Host names are the same in any case, on either side.
        {upper, QStringLiteral("ipp://Office-Laser.EXAMPLE/ipp/print"), true},
        {upper, QStringLiteral("IPP://OFFICE-LASER.example:631/ipp/print"), true},
        {upper, QStringLiteral("ipp://office-laser.example/IPP/print"), false}, // paths are not
        {QStringLiteral("11111111-2222-3333-4444-555555555555"), QStringLiteral("ipp://office-laser.example/ipp/print"), false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(qPrintable(r.url));
        const auto w = HXPrinterWrapper::initWithKQPrinter(kq, info);
        const auto record = std::make_shared<KQNimboltPrinter>(r.uuid, QStringList{r.url}, QStringLiteral("My Laser"), now);
        EXPECT_EQ(w->isEqualToNimboltPrinter(record), r.matches);
        EXPECT_EQ(w->kqNimboltPrinter() == record, r.matches);
    }
    // A device URI with a port of its own: the record's host is compared in any case too.
    KQPrinter::Description ported = d;
    ported.nearbyURL = QUrl(QStringLiteral("ipp://office-laser.example:8631/ipp/print%20queue"));
    for (const char *url : {"ipp://Office-Laser.EXAMPLE:8631/ipp/print%20queue", "ipp://office-laser.example:8631/ipp/print queue"}) {
        SCOPED_TRACE(url);
        const auto w = HXPrinterWrapper::initWithKQPrinter(std::make_shared<KQPrinter>(ported), info);
        EXPECT_TRUE(w->isEqualToNimboltPrinter(
            std::make_shared<KQNimboltPrinter>(upper, QStringList{QString::fromLatin1(url)}, QStringLiteral("My Laser"), now)));
    }
    // A stored record answers at once; the lookup run by the initializer finds it in the list of
    // the previous rebuild and puts the printer into the account section.
    const auto record = std::make_shared<KQNimboltPrinter>(upper, QStringList{d.nearbyURL.toString()},
                                                           QStringLiteral("My Laser"), now);
    HXPrinterWrapper::setKnownNimboltPrinters({record});
    const auto w = HXPrinterWrapper::initWithKQPrinter(kq, info);
    EXPECT_EQ(w->kqNimboltPrinter(), record);
    EXPECT_TRUE(w->isNimboltPrinter());
    EXPECT_EQ(w->displayType(), kJWPrinterDisplayNimboltAndWiskel);
    EXPECT_EQ(w->NimboltName(), QStringLiteral("Office Laser"));
    w->setKqPrinter(nullptr);
    EXPECT_TRUE(w->isEqualToNimboltPrinter(record)); // the stored record, nothing compared
    HXPrinterWrapper::setKnownNimboltPrinters({});
}
