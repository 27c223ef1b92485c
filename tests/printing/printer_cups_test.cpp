// Printers of the printing library against the private scheduler: the queue list, printers from
// identifiers, kinds, state, resuming, the default printer, PPDs, icons, attribute values, the
// driverless printer's information dictionary, monitoring and supply levels.
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include "platform/hx/HXNotificationCenter.h"
#include "platform/printing/JWInkChecker.h"
#include "platform/printing/JWPrinter.h"
#include "platform/printing/JWPrinterMonitor.h"
#include "platform/printing/JWPrinterPrivate.h" // JWRef needs the complete printer type

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QThread>
#include <QUrl>

#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using fendrel::test::PrintSystem;

// Exercises the printing library against a running private scheduler and compares its answers with
// the CUPS command line tools or with values fixed in the test setup. Queues named fendrel_ are
// expected to exist already; tests that reconfigure a queue create their own through ScratchQueue,
// which removes it when it goes out of scope. Answers that arrive later are awaited by processing
// events up to a time limit, and blocking network calls run on a second thread so that the wait
// can be bounded. StringsPrinter plays a network printer from a thread of its own. PrintTo stands
// outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup beside
// QString.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using Printer = JWRef<JWOpaquePrinter>;

// The wrapper takes over the reference that the create call returns, so callers release nothing.
// It is empty when the identifier is refused, which callers check before using get().
Printer printerFor(const QString &id)
{
    return Printer(JWPrinterCreateFromPrinterID(id));
}

QList<Printer> queueList()
{
    QList<JWPrinter> raw;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a list. After a failure the loop simply wraps whatever was delivered.
    EXPECT_EQ(JWServerCreatePrinterList(nullptr, &raw), kJWNoErr);
    QList<Printer> out;
    // Each raw pointer carries a reference that is handed to a wrapper here, so dropping the list
    // releases the printers.
    for (JWPrinter p : raw)
        out.append(Printer(p));
    return out;
}

void run(const QStringList &argv)
{
    const auto r = PrintSystem::run(argv);
    // ASSERT leaves only this helper. The calling test is marked as failed but goes on, with the
    // command's error text in the report.
    ASSERT_TRUE(r.ok()) << argv.join(u' ').toStdString() << ": " << r.err.toStdString();
}

// A queue of the test's own (pxlmono, file:///dev/null unless a device is given), removed again
// when the test ends.
class ScratchQueue {
public:
    // The -E after -p makes lpadmin enable the queue and let it accept jobs, so a new queue starts
    // out idle. Further arguments go at the end, and the default PPD is added only when they name
    // no driver: with "-m raw" in extra no -P is passed, and the queue stays without a PPD.
    explicit ScratchQueue(const QString &name, const QStringList &extra = {},
                          const QString &device = QStringLiteral("file:///dev/null"))
        : m_name(name)
    {
        QStringList argv = {QStringLiteral("lpadmin"), QStringLiteral("-p"), name, QStringLiteral("-E"),
                            QStringLiteral("-v"), device};
        if (!extra.contains(QStringLiteral("-m")) && !extra.contains(QStringLiteral("-P")))
            argv << QStringLiteral("-P") << QStringLiteral("/usr/share/ppd/cupsfilters/pxlmono.ppd");
        run(argv + extra);
    }
    // The result is ignored, so a failed removal doesn't add an error to a test that is already
    // ending.
    ~ScratchQueue() { PrintSystem::run({QStringLiteral("lpadmin"), QStringLiteral("-x"), m_name}); }
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

class PrinterTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so all PrinterTest cases work with the same
    // scheduler and its queues.
    static void SetUpTestSuite() { ASSERT_TRUE(PrintSystem::use()); }
};

TEST_F(PrinterTest, QueueListHoldsEveryQueueOfTheScheduler)
{
    const auto lpstat = PrintSystem::run({QStringLiteral("lpstat"), QStringLiteral("-e")});
    ASSERT_TRUE(lpstat.ok());
    QSet<QString> expected;
    for (const QByteArray &line : lpstat.out.split('\n'))
        if (!line.trimmed().isEmpty())
            expected.insert(QString::fromUtf8(line.trimmed()));
    // The reference list is checked first. Without this, a scheduler that had lost its queues
    // could give two equally short lists and pass.
    for (const QString &q : PrintSystem::value("FENDREL_QUEUES").split(u','))
        EXPECT_TRUE(expected.contains(q)) << q.toStdString();

    QSet<QString> listed;
    for (const Printer &p : queueList())
        listed.insert(JWPrinterGetID(p.get()));
    // Comparing sets finds both missing and surplus queues while leaving the order open.
    EXPECT_EQ(listed, expected);
}

TEST_F(PrinterTest, DescriptiveValuesComeFromTheQueue)
{
    // An empty makeModelPart demands nothing, because every string contains the empty one. The
    // class row's uriPrefix is not used, since the device address check leaves classes out.
    struct Row {
        const char *id, *name, *location, *makeModelPart, *uriPrefix;
    };
    const Row rows[] = {
        {"fendrel_mono", "Fendrel Mono", "Office 1", "", "file:"},
        {"fendrel_ipp", "Fendrel IPP Everywhere", "Test bench", "IPP Everywhere", "ipp://127.0.0.1:"},
        {"fendrel_class", "fendrel_class", "", "", "file:"},
    };
    QHash<QString, Printer> byID;
    for (const Printer &p : queueList())
        byID.insert(JWPrinterGetID(p.get()), p);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        // Each row is checked on two handles, one from the queue list and one made from the
        // identifier, so that both ways of making a printer must deliver the same values.
        for (const Printer &p : {byID.value(QString::fromLatin1(r.id)), printerFor(QString::fromLatin1(r.id))}) {
            ASSERT_TRUE(p);
            EXPECT_EQ(JWPrinterGetID(p.get()), QString::fromLatin1(r.id));
            EXPECT_EQ(JWPrinterGetName(p.get()), QString::fromLatin1(r.name));
            EXPECT_EQ(JWPrinterGetLocation(p.get()), QString::fromLatin1(r.location));
            EXPECT_TRUE(JWPrinterGetMakeAndModelName(p.get()).contains(QString::fromLatin1(r.makeModelPart)));
            QString uri;
            if (QByteArray(r.id) != "fendrel_class") {
                ASSERT_EQ(JWPrinterCopyDeviceURI(p.get(), &uri), kJWNoErr);
                EXPECT_TRUE(uri.startsWith(QString::fromLatin1(r.uriPrefix))) << uri.toStdString();
            }
        }
    }
    // The prefix above leaves the port open; here the complete address has to match the one the
    // test system reports.
    QString uri;
    ASSERT_EQ(JWPrinterCopyDeviceURI(printerFor(QStringLiteral("fendrel_ipp")).get(), &uri), kJWNoErr);
    EXPECT_EQ(uri, PrintSystem::ippURI());
}

TEST_F(PrinterTest, PrinterFromIdentifierRefusesWhatIsNoQueue)
{
    // Only the first of these is a well-formed name that merely does not exist. The others are
    // empty, hold a slash or a blank, try to climb out of a folder, contain bytes that are not
    // UTF-8, or, with 200 characters, exceed the 127 that CUPS allows for a queue name.
    for (const QString &id : {QStringLiteral("no_such_queue"), QString(), QStringLiteral("a/b"),
                              QStringLiteral("two words"), QStringLiteral("../etc"),
                              QString::fromUtf8("\xff\xfe"), QString(200, u'x')}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(printerFor(id));
    }
    // A queue that vanished after its printer was made: reads fail softly.
    Printer gone;
    {
        // The inner block ends the queue's life while the printer made from it lives on outside.
        ScratchQueue q(QStringLiteral("printers_vanishing"));
        gone = printerFor(q.name());
        ASSERT_TRUE(gone);
    }
    // The removal is awaited by asking repeatedly for up to five seconds, and only then are the
    // other readers tried, so they are known to meet a missing queue.
    QVariantMap state;
    EXPECT_TRUE(fendrel::test::processEventsUntil(
        [&] { return JWPrinterCopyState(gone.get(), &state) == kJWNotFoundErr; }, 5000));
    EXPECT_EQ(JWPrinterGetPPD(gone.get()), nullptr);
    EXPECT_FALSE(JWPrinterGetPrinterValue(gone.get(), QStringLiteral("printer-uuid")).isValid());
    EXPECT_EQ(ZNWQueueResume(QStringLiteral("printers_vanishing")), kJWNotFoundErr);
}

TEST_F(PrinterTest, KindsFollowWhatTheSchedulerRecords)
{
    // Two ways to shut the current user out: the first queue denies the user by name, the second
    // allows only somebody else. Both have to end in allowed being false.
    ScratchQueue denied(QStringLiteral("printers_denied"),
                        {QStringLiteral("-u"), QStringLiteral("deny:") + QString::fromUtf8(cupsUser())});
    ScratchQueue othersOnly(QStringLiteral("printers_others"),
                            {QStringLiteral("-u"), QStringLiteral("allow:nobody_else")});
    // Requiring a user name and password is what makes a queue count as locked; it stays allowed,
    // so the two answers are independent.
    ScratchQueue locked(QStringLiteral("printers_locked"),
                        {QStringLiteral("-o"), QStringLiteral("auth-info-required=username,password")});
    struct Row {
        const char *id;
        bool wiskel, fax, isClass, remote, direct, favorite, allowed, locked;
    };
    // The fendrel_ipp row has an ipp device address and is still neither remote nor direct, so the
    // address scheme alone must not decide those two columns.
    const Row rows[] = {
        {"fendrel_mono", false, false, false, false, false, true, true, false},
        {"fendrel_ipp", true, false, false, false, false, true, true, false},
        {"fendrel_class", false, false, true, false, false, true, true, false},
        {"fendrel_fax", false, true, false, false, false, true, true, false},
        {"fendrel_stopped", false, false, false, false, false, true, true, false},
        {"printers_denied", false, false, false, false, false, true, false, false},
        {"printers_others", false, false, false, false, false, true, false, false},
        {"printers_locked", false, false, false, false, false, true, true, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        Printer p = printerFor(QString::fromLatin1(r.id));
        ASSERT_TRUE(p);
        EXPECT_EQ(JWPrinterIsWiskel(p.get()), r.wiskel);
        EXPECT_EQ(JWPrinterIsFax(p.get()), r.fax);
        EXPECT_EQ(JWPrinterIsClass(p.get()), r.isClass);
        EXPECT_EQ(JWPrinterIsRemote(p.get()), r.remote);
        EXPECT_EQ(JWPrinterIsDirectConnect(p.get()), r.direct);
        EXPECT_EQ(JWPrinterIsFavorite(p.get()), r.favorite);
        EXPECT_EQ(JWPrinterIsAllowed(p.get()), r.allowed);
        EXPECT_EQ(JWPrinterIsLocked(p.get()), r.locked);
    }
}

TEST_F(PrinterTest, StateDictionaryAndReasons)
{
    QVariantMap state;
    ASSERT_EQ(JWPrinterCopyState(printerFor(QStringLiteral("fendrel_stopped")).get(), &state), kJWNoErr);
    // IPP numbers the printer states: 3 is idle and 5 is stopped.
    EXPECT_EQ(state.value(QStringLiteral("printer-state")).toInt(), 5);
    EXPECT_TRUE(state.value(QStringLiteral("printer-state-reasons")).toStringList().contains(QStringLiteral("paused")));
    EXPECT_EQ(state.value(QStringLiteral("printer-state-message")).toString(), QStringLiteral("Stopped for testing"));

    // The same map is passed again without clearing. The empty list of reasons expected below
    // therefore also proves that the "paused" of the stopped queue does not linger. IPP reports
    // the absence of reasons with the keyword "none", which must not appear as a reason either.
    ASSERT_EQ(JWPrinterCopyState(printerFor(QStringLiteral("fendrel_mono")).get(), &state), kJWNoErr);
    EXPECT_EQ(state.value(QStringLiteral("printer-state")).toInt(), 3);
    EXPECT_TRUE(state.value(QStringLiteral("printer-state-reasons")).toStringList().isEmpty());
    EXPECT_TRUE(state.value(QStringLiteral("printer-is-accepting-jobs")).toBool());

    // A printer made before a change reports the queue's state now, not the state it was made with.
    ScratchQueue q(QStringLiteral("printers_state"));
    // The handle is made while the queue is idle and accepting jobs, so values remembered from
    // this moment would be wrong after the two commands.
    Printer p = printerFor(q.name());
    // Jobs are rejected before the queue is stopped because the wait below looks only at the
    // state. A snapshot that shows 5 then already includes the rejection.
    run({QStringLiteral("cupsreject"), q.name()});
    run({QStringLiteral("cupsdisable"), QStringLiteral("-r"), QStringLiteral("Out of toner"), q.name()});
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] {
        return JWPrinterCopyState(p.get(), &state) == kJWNoErr
            && state.value(QStringLiteral("printer-state")).toInt() == 5;
    }, 5000));
    EXPECT_EQ(state.value(QStringLiteral("printer-state-message")).toString(), QStringLiteral("Out of toner"));
    EXPECT_FALSE(state.value(QStringLiteral("printer-is-accepting-jobs")).toBool());
}

TEST_F(PrinterTest, ResumeStartsAStoppedQueueAndAcceptsJobsAgain)
{
    // Being stopped and rejecting jobs are separate switches in CUPS. Both are thrown here, so a
    // resume that restores only one of them fails.
    ScratchQueue q(QStringLiteral("printers_resume"));
    run({QStringLiteral("cupsdisable"), q.name()});
    run({QStringLiteral("cupsreject"), q.name()});
    ASSERT_EQ(ZNWQueueResume(q.name()), kJWNoErr);
    QVariantMap state;
    ASSERT_EQ(JWPrinterCopyState(printerFor(q.name()).get(), &state), kJWNoErr);
    EXPECT_EQ(state.value(QStringLiteral("printer-state")).toInt(), 3);
    EXPECT_TRUE(state.value(QStringLiteral("printer-is-accepting-jobs")).toBool());
    // The command line tool gives a second opinion that does not depend on the library's own
    // reading of the state.
    const auto lpstat = PrintSystem::run({QStringLiteral("lpstat"), QStringLiteral("-p"), q.name()});
    EXPECT_TRUE(lpstat.out.contains("enabled")) << lpstat.out.toStdString();

    EXPECT_EQ(ZNWQueueResume(QStringLiteral("no_such_queue")), kJWNotFoundErr);
    // A name that cannot be a queue is a parameter error, while a proper name with no queue behind
    // it is reported as not found.
    EXPECT_EQ(ZNWQueueResume(QStringLiteral("bad/name")), kJWParamErr);
}

TEST_F(PrinterTest, DefaultPrinterIsTheUsersLpoptionsDefault)
{
    // Saved options outlive a test run, so leftovers are cleared before the first check as well as
    // at the end.
    PrintSystem::clearUserOptions();
    // A destructor does the final clearing because a failed ASSERT returns from the middle of the
    // test.
    struct Cleanup {
        ~Cleanup() { PrintSystem::clearUserOptions(); }
    } cleanup;
    // Options the user saved for another queue survive setting the default.
    run({QStringLiteral("lpoptions"), QStringLiteral("-p"), QStringLiteral("fendrel_mono"),
         QStringLiteral("-o"), QStringLiteral("sides=two-sided-long-edge")});

    Printer color = printerFor(QStringLiteral("fendrel_color"));
    Printer mono = printerFor(QStringLiteral("fendrel_mono"));
    ASSERT_EQ(JWPrinterSetDefault(color.get()), kJWNoErr);
    EXPECT_EQ(ZNWCopyDefaultPrinterName(), QStringLiteral("fendrel_color"));
    EXPECT_TRUE(JWPrinterIsDefault(color.get()));
    EXPECT_FALSE(JWPrinterIsDefault(mono.get()));
    // lpstat must name the same default, which shows that the choice is stored where the CUPS
    // tools look for it.
    const auto lpstat = PrintSystem::run({QStringLiteral("lpstat"), QStringLiteral("-d")});
    EXPECT_TRUE(lpstat.out.contains("fendrel_color")) << lpstat.out.toStdString();
    const auto opts = PrintSystem::run({QStringLiteral("lpoptions"), QStringLiteral("-p"), QStringLiteral("fendrel_mono")});
    EXPECT_TRUE(opts.out.contains("sides=two-sided-long-edge")) << opts.out.toStdString();

    // What lpoptions -d writes is read back.
    run({QStringLiteral("lpoptions"), QStringLiteral("-d"), QStringLiteral("fendrel_mono")});
    EXPECT_EQ(ZNWCopyDefaultPrinterName(), QStringLiteral("fendrel_mono"));
    EXPECT_TRUE(JWPrinterIsDefault(mono.get()));

    JWPrinter generic = nullptr;
    ASSERT_EQ(JWCreateGenericPrinter(&generic), kJWNoErr);
    // The generic printer has no queue whose name could be saved, so it can't become the default.
    EXPECT_EQ(JWPrinterSetDefault(generic), kJWParamErr);
    JWRelease(generic);
}

TEST_F(PrinterTest, PPDIsOpenForThePrintersLife)
{
    // The modelPart column has three meanings: a text must occur in the nickname, an empty text
    // only requires that a PPD opens, and a null pointer requires that there is none.
    struct Row {
        const char *id;
        const char *modelPart; // nullptr: the queue has no PPD
        bool duplex;
    };
    ScratchQueue raw(QStringLiteral("printers_raw"), {QStringLiteral("-m"), QStringLiteral("raw")});
    const Row rows[] = {
        {"fendrel_mono", "PCL 6", false}, // its duplexer is an installable option, not installed
        {"fendrel_fax", "", false},
        {"fendrel_ipp", "IPP Everywhere", true},
        {"fendrel_op", "", true},
        {"printers_raw", nullptr, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        Printer p = printerFor(QString::fromLatin1(r.id));
        ASSERT_TRUE(p);
        ppd_file_t *ppd = JWPrinterGetPPD(p.get());
        // The variable starts with the opposite of the expected answer, so a call that succeeds
        // without writing its result is caught. For fendrel_ipp, which expects true, it starts as
        // false.
        bool duplex = !r.duplex;
        EXPECT_EQ(JWPrinterCanDuplex(p.get(), &duplex), kJWNoErr);
        EXPECT_EQ(duplex, r.duplex);
        if (!r.modelPart) {
            EXPECT_EQ(ppd, nullptr);
            EXPECT_TRUE(JWPrinterGetPPDPath(p.get()).isEmpty());
            // The remaining checks read from the PPD and would use a null pointer for the raw
            // queue.
            continue;
        }
        ASSERT_NE(ppd, nullptr);
        EXPECT_EQ(JWPrinterGetPPD(p.get()), ppd); // the same handle each time
        EXPECT_TRUE(QString::fromUtf8(ppd->nickname).contains(QString::fromLatin1(r.modelPart)));
        // Defaults are marked.
        if (ppd_option_t *size = ppdFindOption(ppd, "PageSize"))
            EXPECT_NE(ppdFindMarkedChoice(ppd, "PageSize"), nullptr) << size->defchoice;
        const QString path = JWPrinterGetPPDPath(p.get());
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        QString url;
        ASSERT_EQ(JWPrinterCopyDescriptionURL(p.get(), &url), kJWNoErr);
        // The description address is a file URL, so converting it back to a local path must give
        // exactly the path reported above.
        EXPECT_EQ(QUrl(url).toLocalFile(), path);
    }
}

TEST_F(PrinterTest, PrintersOfOneQueueOpenItsPPDAtTheSameTime)
{
    // The panel's first printer and the list's printers are separate handles of one queue, and
    // their PPDs are fetched on different workers at once: each must open a whole copy.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // Six separate handles in each of eight rounds make 48 openings of one queue's PPD. The
        // list is declared before the futures and so destroyed after them; the tasks hold only raw
        // pointers and need the printers to stay alive.
        QList<Printer> printers;
        for (int i = 0; i < 6; ++i)
            printers.append(printerFor(QStringLiteral("fendrel_mono")));
        // The async launch policy forces a thread for each call. With the default policy the calls
        // could be deferred and run one after another, and nothing would be tested at the same
        // time.
        std::vector<std::future<ppd_file_t *>> opened;
        for (const Printer &p : printers)
            opened.push_back(std::async(std::launch::async, [h = p.get()] { return JWPrinterGetPPD(h); }));
        // get() waits for each task, so every call has finished before the paths are read below.
        for (auto &f : opened)
            EXPECT_NE(f.get(), nullptr);
        for (const Printer &p : printers)
            EXPECT_TRUE(QFileInfo(JWPrinterGetPPDPath(p.get())).isFile());
    }
}

TEST_F(PrinterTest, AnswersForAContextDeletedMeanwhileAreDropped)
{
    // A pane asks for a state or a PPD and is closed before the answer: nothing reaches it, and
    // nothing reads it after it is gone (AddressSanitizer tells the latter).
    fendrel::test::ensureApp();
    // The two counters are kept apart: one for contexts that were deleted, which must stay zero,
    // and one for contexts that live on.
    int answered = 0;
    int finished = 0;
    for (int i = 0; i < 40; ++i) {
        Printer p = printerFor(QStringLiteral("fendrel_ipp"));
        ASSERT_TRUE(p);
        auto *context = new QObject;
        JWPrinterCopyStateAsync(p.get(), context, [&](JWStatus, const QVariantMap &) { ++answered; });
        JWPrinterLoadPPDAsync(p.get(), context, [&] { ++answered; });
        // No events are processed between the two requests and this line, so the context goes away
        // while its answers are still outstanding.
        delete context;
        // A context that stays gets its answers.
        QObject stays;
        // Waiting for the live context also gives answers meant for the deleted one a chance to
        // arrive and be counted. The count has to rise by one in every round, so i + 1 is the
        // exact value to reach.
        JWPrinterCopyStateAsync(p.get(), &stays, [&](JWStatus, const QVariantMap &) { ++finished; });
        ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return finished == i + 1; }, 10000));
    }
    EXPECT_EQ(answered, 0);
}

TEST_F(PrinterTest, InstalledDuplexerMakesTheQueueTwoSided)
{
    // The option declares the duplexer as fitted. The driver's default is not to have one, which
    // is why fendrel_mono above is expected to answer false.
    ScratchQueue q(QStringLiteral("printers_duplexer"), {QStringLiteral("-o"), QStringLiteral("OptionDuplex=True")});
    Printer p = printerFor(q.name());
    ASSERT_TRUE(p);
    bool duplex = false;
    EXPECT_EQ(JWPrinterCanDuplex(p.get(), &duplex), kJWNoErr);
    EXPECT_TRUE(duplex);
}

TEST_F(PrinterTest, DamagedPPDGivesNoPPDAndNoCrash)
{
    // The scheduler serves the queue's PPD from its own folder; damage it there.
    ScratchQueue q(QStringLiteral("printers_damaged"));
    {
        // The queue has to exist first, since lpadmin puts a good PPD in this place. The inner
        // block closes the file, so the damaged text is fully written before the library asks for
        // it.
        QFile f(QStringLiteral("%1/etc/ppd/%2.ppd").arg(PrintSystem::dir(), q.name()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text starts like a real PPD and then breaks off inside an open option group with
        // control bytes, so the failure happens while parsing and not because the file is absent.
        f.write("*FormatVersion: \"4.3\"\n*OpenUI *PageSize: PickOne\n\x01\x02garbage\n");
    }
    Printer p = printerFor(q.name());
    ASSERT_TRUE(p);
    EXPECT_EQ(JWPrinterGetPPD(p.get()), nullptr);
    EXPECT_TRUE(JWPrinterGetPPDPath(p.get()).isEmpty());
    // Starting from true shows that the call really writes false for a queue whose PPD can't be
    // read, and still reports success.
    bool duplex = true;
    EXPECT_EQ(JWPrinterCanDuplex(p.get(), &duplex), kJWNoErr);
    EXPECT_FALSE(duplex);
}

TEST_F(PrinterTest, GenericPrinterHasItsOwnPPD)
{
    JWPrinter raw = nullptr;
    ASSERT_EQ(JWCreateGenericPrinter(&raw), kJWNoErr);
    // The wrapper takes over the reference, so no JWRelease follows here.
    Printer generic(raw);
    EXPECT_EQ(JWPrinterGetID(generic.get()), kJWGenericPrinterID);
    EXPECT_EQ(JWPrinterGetMakeAndModelName(generic.get()), QStringLiteral("Generic PostScript Printer"));
    // The generic identifier names no queue of the scheduler, yet making a printer from it must
    // work, unlike with other unknown names.
    Printer byID = printerFor(kJWGenericPrinterID);
    ASSERT_TRUE(byID);
    EXPECT_EQ(JWPrinterGetID(byID.get()), kJWGenericPrinterID);

    ppd_file_t *ppd = JWPrinterGetPPD(generic.get());
    ASSERT_NE(ppd, nullptr);
    QStringList sizes;
    for (int i = 0; i < ppd->num_sizes; ++i)
        sizes << QString::fromLatin1(ppd->sizes[i].name);
    for (const char *s : {"Letter", "Legal", "A4", "A5", "B5", "Tabloid", "Env10", "EnvDL", "EnvC5"})
        EXPECT_TRUE(sizes.contains(QString::fromLatin1(s))) << s;
    // The generic PPD must offer custom sizes too, with a usable range between the smallest and
    // the largest.
    EXPECT_TRUE(ppd->variable_sizes);
    ppd_size_t minimum{}, maximum{};
    ASSERT_TRUE(ppdPageSizeLimits(ppd, &minimum, &maximum));
    EXPECT_GT(maximum.length, minimum.length);
    ppd_size_t *a4 = ppdPageSize(ppd, "A4");
    ASSERT_NE(a4, nullptr);
    // PPD sizes are in points, 72 to the inch. A4 is 210 by 297 mm, which gives 595.3 by 841.9 and
    // is rounded to 595 by 842.
    EXPECT_FLOAT_EQ(a4->width, 595);
    EXPECT_FLOAT_EQ(a4->length, 842);

    EXPECT_FALSE(JWPrinterIsWiskel(generic.get()));
    EXPECT_FALSE(JWPrinterIsFavorite(generic.get()));
    EXPECT_FALSE(JWPrinterIsDefault(generic.get()));
    EXPECT_TRUE(JWPrinterIsAllowed(generic.get()));
    // Without a queue there is still a successful state answer, so callers need no special case
    // for this printer; only the information dictionary is missing.
    QVariantMap state;
    EXPECT_EQ(JWPrinterCopyState(generic.get(), &state), kJWNoErr);
    EXPECT_FALSE(RXBPrinterCopyPrinterInfoDictionary(generic.get()).isValid());
}

TEST_F(PrinterTest, IconsArePNGs)
{
    for (const char *id : {"fendrel_ipp", "fendrel_mono"}) {
        SCOPED_TRACE(id);
        QByteArray png;
        ASSERT_EQ(JWPrinterGetIconData(printerFor(QString::fromLatin1(id)).get(), &png), kJWNoErr);
        QImage image;
        // Naming the format makes the decoder accept PNG only, so icon data of another image type
        // fails here.
        ASSERT_TRUE(image.loadFromData(png, "PNG"));
        EXPECT_GE(image.width(), 16);
    }
}

TEST_F(PrinterTest, PrinterValuesAreTheQueuesAttributes)
{
    Printer ipp = printerFor(QStringLiteral("fendrel_ipp"));
    EXPECT_TRUE(JWPrinterGetPrinterValue(ipp.get(), QStringLiteral("printer-uuid")).toString().startsWith(QStringLiteral("urn:uuid:")));
    const QStringList sides = JWPrinterGetPrinterValue(ipp.get(), QStringLiteral("sides-supported")).toStringList();
    EXPECT_TRUE(sides.contains(QStringLiteral("two-sided-long-edge")));
    // An attribute the queue doesn't have gives an invalid value and not an empty string, so
    // callers can tell the two apart.
    EXPECT_FALSE(JWPrinterGetPrinterValue(ipp.get(), QStringLiteral("no-such-attribute")).isValid());
    // With blanks in it this key is looked for among the PPD's attributes, and this queue's PPD
    // has no such entry.
    EXPECT_FALSE(JWPrinterGetPrinterValue(ipp.get(), QStringLiteral("Printing Dialog Extensions")).isValid());
    // A non-IPP key reads the PPD attribute of the same words.
    EXPECT_EQ(JWPrinterGetPrinterValue(ipp.get(), QStringLiteral("PC File Name")).toString(), QStringLiteral("ippeve.ppd"));
}

TEST_F(PrinterTest, DriverlessPrinterInformationComesFromThePrinter)
{
    Printer ipp = printerFor(QStringLiteral("fendrel_ipp"));
    ASSERT_TRUE(ipp);
    // Off the main thread, as the wrapper asks it.
    auto future = std::async(std::launch::async, [&] { return RXBPrinterCopyPrinterInfoDictionary(ipp.get()); });
    // The limit only bounds the test. The future is asked for its value after it is ready, so
    // get() does not block.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const QVariant infoValue = future.get();
    ASSERT_TRUE(infoValue.isValid());
    const QVariantMap info = infoValue.toMap();

    QStringList presetNames;
    QVariantMap report;
    // Each preset is a record with its name under one key and a map of its options under another.
    // The names are gathered for comparison, and the options of Report are kept for the checks
    // below.
    for (const QVariant &v : info.value(QStringLiteral("ippPresets")).toList()) {
        const QVariantMap rec = v.toMap();
        presetNames << rec.value(QStringLiteral("ippPresetsChoice")).toString();
        if (presetNames.last() == QLatin1String("Report"))
            report = rec.value(QStringLiteral("ippPresetsOptions")).toMap();
    }
    presetNames.sort(); // in the printer's own order, which is not its attribute file's
    EXPECT_EQ(presetNames, (QStringList{QStringLiteral("Draft"), QStringLiteral("Photo"), QStringLiteral("Report")}));
    EXPECT_EQ(report.value(QStringLiteral("sides")).toString(), QStringLiteral("two-sided-long-edge"));
    // Enumerated IPP values arrive as numbers, while keywords such as the one for sides arrive as
    // text.
    EXPECT_EQ(report.value(QStringLiteral("print-quality")).toInt(), 4);
    EXPECT_EQ(report.value(QStringLiteral("finishings")).toInt(), 20);
    EXPECT_EQ(report.value(QStringLiteral("preset-name")).toString(), QStringLiteral("Report"));

    // The loaded media are compared as a list, so their order counts here, unlike that of the
    // preset names.
    EXPECT_EQ(info.value(QStringLiteral("mediaReady")).toStringList(),
              (QStringList{QStringLiteral("iso_a4_210x297mm"), QStringLiteral("na_letter_8.5x11in"),
                           QStringLiteral("na_index-4x6_4x6in")}));

    const QVariantMap strings = info.value(QStringLiteral("localizedStrings")).toMap();
    EXPECT_EQ(strings.value(QStringLiteral("media-source.main")).toString(), QStringLiteral("Main Tray"));
    // The same tray label has to be found under the IPP keyword and under the spelling with
    // capitals and no hyphens, so a lookup works with either form.
    EXPECT_EQ(strings.value(QStringLiteral("by-pass-tray")).toString(), QStringLiteral("Multipurpose Tray"));
    EXPECT_EQ(strings.value(QStringLiteral("ByPassTray")).toString(), QStringLiteral("Multipurpose Tray"));
    EXPECT_EQ(strings.value(QStringLiteral("PhotographicGlossy")).toString(), QStringLiteral("Glossy Photo Paper"));

    QHash<QString, QString> templates;
    // The records are turned into a table from choice to label. A missing template gives an empty
    // label and fails the comparison, whatever order the printer uses.
    for (const QVariant &v : info.value(QStringLiteral("finishingTemplates")).toList())
        templates.insert(v.toMap().value(QStringLiteral("finishingTemplateChoice")).toString(),
                         v.toMap().value(QStringLiteral("finishingTemplateText")).toString());
    EXPECT_EQ(templates.value(QStringLiteral("staple-top-left")), QStringLiteral("Staple Top Left"));
    EXPECT_EQ(templates.value(QStringLiteral("none")), QStringLiteral("No Finishing"));

    // Not a driverless device: no dictionary, and no contact with anything.
    EXPECT_FALSE(RXBPrinterCopyPrinterInfoDictionary(printerFor(QStringLiteral("fendrel_mono")).get()).isValid());
}

TEST_F(PrinterTest, PrinterThatNeverAnswersGivesNoDictionary)
{
    // A listening socket that the kernel completes connections on and nobody ever reads.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port is left at zero, so the kernel picks a free one and parallel runs do not collide.
    // getsockname below reads back which one it was.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Connections are completed by the kernel up to the backlog, without accept ever being called.
    // The library therefore connects successfully and then waits for an answer that never comes.
    ASSERT_EQ(listen(fd, 8), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    const QString device = QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(ntohs(addr.sin_port));

    // Only the device address differs from an ordinary scratch queue; no further options are
    // given, so it gets the usual PPD.
    ScratchQueue q(QStringLiteral("printers_silent"), {}, device);
    Printer p = printerFor(q.name());
    ASSERT_TRUE(p);
    auto future = std::async(std::launch::async, [&] { return RXBPrinterCopyPrinterInfoDictionary(p.get()); });
    // The call's own limits end it; the wait here only keeps a broken build from hanging the suite.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(future.get().isValid());
    close(fd);
}

// A driverless printer on loopback that answers Get-Printer-Attributes with a strings address on
// its own host and port, and serves that strings file either at once or a byte at a time.
class StringsPrinter {
public:
    // The socket is bound and listening before the thread starts, so the port is known as soon as
    // the constructor returns and early connections wait in the backlog. The thread is started
    // last because it uses the other members.
    explicit StringsPrinter(bool drip) : m_drip(drip)
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        listen(m_listen, 8);
        socklen_t len = sizeof addr;
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // The order matters: the flag ends the slow sending loop, shutdown wakes a thread blocked in
    // accept, and join waits for it. The descriptor is closed only after that, so its number can't
    // be reused while the thread still works with it.
    ~StringsPrinter()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        close(m_listen);
    }
    QString deviceURI() const { return QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(m_port); }
    int port() const { return m_port; }
    // Written by the serving thread and read by the test, hence the lock and the copy. It stays
    // empty until the strings file has been requested.
    QByteArray stringsHost()
    {
        std::lock_guard lock(m_mutex);
        return m_stringsHost;
    }

private:
    // Reads one byte at a time so that nothing after the blank line is taken; the body must still
    // be in the socket for serve(). If the client closes early, the part received so far is
    // returned.
    static QByteArray readHead(int fd)
    {
        QByteArray head;
        char c;
        while (!head.endsWith("\r\n\r\n") && recv(fd, &c, 1, 0) == 1)
            head.append(c);
        return head;
    }
    // Header names are compared without regard to case, and trimming removes the carriage return
    // left by the split. A missing field gives an empty value, which as a Content-Length converts
    // to 0 and means no body.
    static QByteArray field(const QByteArray &head, const QByteArray &name)
    {
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }
    // MSG_NOSIGNAL is needed because a client that gives up early closes its end. Without it the
    // write could raise SIGPIPE and end the whole test program.
    static void sendAll(int fd, const QByteArray &bytes) { (void)!send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL); }

    QByteArray ippAnswer() const
    {
        ipp_t *ipp = ippNew();
        ippSetVersion(ipp, 2, 0);
        ippSetStatusCode(ipp, IPP_STATUS_OK);
        ippSetRequestId(ipp, 1);
        // IPP requires the charset and then the natural language as the first two operation
        // attributes, so these lines must stay ahead of the others.
        ippAddString(ipp, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
        ippAddString(ipp, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
        // The address carries the port this server was given, so the file is fetched from the same
        // listener and the Host field can be checked against it.
        const QByteArray uri = QStringLiteral("http://127.0.0.1:%1/en.strings").arg(m_port).toUtf8();
        ippAddString(ipp, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-strings-uri", nullptr, uri.constData());
        ippAddString(ipp, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-ready", nullptr, "iso_a4_210x297mm");
        QByteArray out;
        ippSetState(ipp, IPP_STATE_IDLE);
        // Serializes the message into a byte array instead of a connection. The callback reports
        // every byte as taken, and the state set to idle above makes the writing begin at the
        // header.
        ippWriteIO(&out, [](void *dst, ipp_uchar_t *buf, size_t n) -> ssize_t {
            static_cast<QByteArray *>(dst)->append(reinterpret_cast<const char *>(buf), qsizetype(n));
            return ssize_t(n);
        }, 1, nullptr, ipp);
        ippDelete(ipp);
        return out;
    }

    // Handles one connection after another: a POST is taken as the IPP request, anything else as
    // the request for the strings file. The loop ends when accept fails, which is what the
    // destructor's shutdown causes.
    void serve()
    {
        while (!m_stop) {
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            const QByteArray head = readHead(fd);
            if (head.startsWith("POST")) {
                // A client that announced Expect holds its body back until it gets this interim
                // answer.
                if (field(head, "Expect").toLower() == "100-continue")
                    sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
                QByteArray body(field(head, "Content-Length").toInt(), '\0');
                qsizetype got = 0;
                // recv may return less than asked for, so the loop goes on until the announced
                // length is reached or the client stops. The body is not examined; every POST gets
                // the same answer.
                while (got < body.size()) {
                    const ssize_t n = recv(fd, body.data() + got, size_t(body.size() - got), 0);
                    if (n <= 0)
                        break;
                    got += n;
                }
                const QByteArray answer = ippAnswer();
                // The connection is closed after each answer, and the header says so, so the
                // client opens a new one for its next request.
                sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: "
                                + QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
            } else {
                {
                    // The lock covers only this assignment and is released before the sending,
                    // which can last long, so stringsHost() is not held up.
                    std::lock_guard lock(m_mutex);
                    m_stringsHost = field(head, "Host");
                }
                const QByteArray strings = "\"media-source.main\" = \"Main Tray\";\n";
                if (!m_drip) {
                    sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/strings\r\nContent-Length: "
                                    + QByteArray::number(strings.size()) + "\r\nConnection: close\r\n\r\n" + strings);
                } else {
                    // A byte every 200 ms: every read sees data well within its own limit.
                    sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/strings\r\nContent-Length: 100000\r\n\r\n");
                    // The announced 100000 bytes would take 20000 seconds at this pace, so in
                    // practice the loop ends because the client hangs up or the destructor sets
                    // the flag. The flag is seen after one pause at the latest.
                    for (int i = 0; i < 100000 && !m_stop; ++i) {
                        if (send(fd, strings.constData() + i % strings.size(), 1, MSG_NOSIGNAL) != 1)
                            break;
                        std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    }
                }
            }
            close(fd);
        }
    }

    bool m_drip;
    int m_listen = -1;
    int m_port = 0;
    // Atomic because the destructor sets it while the serving thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    // Guarded by m_mutex; the port and the drip setting need no lock, being fixed before the
    // thread starts.
    QByteArray m_stringsHost;
};

TEST_F(PrinterTest, StringsComeFromThePrintersOwnHostAndPort)
{
    // Declared before the queue, so at the end the queue is removed first and the server stops
    // after it.
    StringsPrinter printer(false);
    ScratchQueue q(QStringLiteral("printers_strings"), {}, printer.deviceURI());
    Printer p = printerFor(q.name());
    ASSERT_TRUE(p);
    auto future = std::async(std::launch::async, [&] { return RXBPrinterCopyPrinterInfoDictionary(p.get()); });
    ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // An invalid result turns into an empty map here, so a failed fetch shows up as a wrong label
    // in the next check.
    const QVariantMap info = future.get().toMap();
    EXPECT_EQ(info.value(QStringLiteral("localizedStrings")).toMap().value(QStringLiteral("media-source.main")).toString(),
              QStringLiteral("Main Tray"));
    // libcups names a loopback host "localhost"; the port is there once.
    const QByteArray host = printer.stringsHost();
    EXPECT_TRUE(host == "localhost:" + QByteArray::number(printer.port()) || host == "127.0.0.1:" + QByteArray::number(printer.port()))
        << host.constData();
}

TEST_F(PrinterTest, AFetchEndsWithinItsDeadlineOrWhenCancelled)
{
    // The strings server drips its answer; libcups' per-read limit never fires.
    const struct {
        // The limits include some slack: the call's own deadline of 6000 ms plus 2000 gives 8000,
        // and a cancellation at 500 ms plus 1000 gives 1500. As 1500 lies far below the deadline,
        // the second row can pass only if the flag itself ends the call.
        const char *name;
        int cancelAfterMs; // 0: never cancelled
        int endsWithinMs;
    } rows[] = {
        {"deadline", 0, 6000 + 2000},
        {"cancelled", 500, 500 + 1000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        StringsPrinter printer(true);
        ScratchQueue q(QStringLiteral("printers_drip_%1").arg(QString::fromLatin1(row.name)), {}, printer.deviceURI());
        Printer p = printerFor(q.name());
        ASSERT_TRUE(p);
        // The flag is shared between this thread, which sets it, and the running call, which
        // watches it; shared ownership keeps it valid for whichever side finishes last.
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        const auto start = std::chrono::steady_clock::now();
        auto future = std::async(std::launch::async, [&] { return RXBPrinterCopyPrinterInfoDictionary(p.get(), cancelled); });
        if (row.cancelAfterMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(row.cancelAfterMs));
            cancelled->store(true);
        }
        // The wait here only keeps a broken build from hanging the suite.
        ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        const QVariant info = future.get();
        EXPECT_LT(took.count(), row.endsWithinMs);
        // The dictionary may be missing altogether or present without this key, and both pass.
        // What must not happen is that the bytes received so far are taken for a complete file.
        EXPECT_FALSE(info.toMap().contains(QStringLiteral("localizedStrings"))) << "no partial strings";
    }
}

TEST_F(PrinterTest, MonitorReportsStateChangesOnTheMainThread)
{
    fendrel::test::ensureApp();
    ScratchQueue q(QStringLiteral("printers_monitored"));
    JWMonitorOnlineOfflineState(1);
    JWMonitorOnlineOfflineState(1); // twice is harmless
    // Monitoring is switched off by a destructor so that a failed ASSERT cannot leave it running
    // for the tests that follow.
    struct Off {
        ~Off() { JWMonitorOnlineOfflineState(0); }
    } off;
    JWPrinterMonitor *monitor = JWPrinterMonitor::instance();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isRunning());

    QVariantMap lastState;
    // Once a report arrives on another thread this stays false, so a single wrong delivery is
    // remembered until the check below.
    bool onMain = true;
    QObject::connect(monitor, &JWPrinterMonitor::printerStateChanged, monitor,
                     [&](const QString &id, const QVariantMap &state) {
                         onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
                         // Other queues may report changes as well, and their states must not end
                         // the wait for this one.
                         if (id == q.name())
                             lastState = state;
                     });
    int listChanges = 0;
    auto token = HXNotificationCenter::defaultCenter().addObserver(
        kJWPrinterListChangeNotification, nullptr, [&](const HXNotification &) { ++listChanges; });

    fendrel::test::processEventsFor(1500); // the subscription is made
    run({QStringLiteral("cupsdisable"), q.name()});
    EXPECT_TRUE(fendrel::test::processEventsUntil(
        [&] { return lastState.value(QStringLiteral("printer-state")).toInt() == 5; }, 10000));
    EXPECT_TRUE(onMain);

    // Creating a second queue changes the printer list, which is announced through the
    // notification center and not through the monitor's state signal.
    ScratchQueue added(QStringLiteral("printers_added"));
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return listChanges > 0; }, 10000));
}

TEST_F(PrinterTest, InkCheckerReportsThePrintersSupplies)
{
    fendrel::test::ensureApp();
    Printer ipp = printerFor(QStringLiteral("fendrel_ipp"));
    auto checker = JWInkChecker::inkCheckerWithPrinter(ipp.get());
    EXPECT_EQ(checker->printer(), ipp.get());
    QVariantMap posted;
    const void *postedBy = nullptr;
    auto token = HXNotificationCenter::defaultCenter().addObserver(
        kInkCheckerNotification, nullptr, [&](const HXNotification &n) {
            posted = n.userInfo;
            postedBy = n.object;
        });
    // Success here only means that the check was started. The levels come later in a notification,
    // so events have to be processed until it arrives.
    ASSERT_EQ(checker->checkInk(true), kJWNoErr);
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return !posted.isEmpty(); }, 20000));
    EXPECT_EQ(postedBy, checker.get());
    // The table is searched with -9 as the fallback, so a supply that was not reported is told
    // apart from one reported as empty with level 0.
    QHash<QString, int> levels;
    for (const QVariant &v : posted.value(QStringLiteral("supplies")).toList())
        levels.insert(v.toMap().value(QStringLiteral("name")).toString(), v.toMap().value(QStringLiteral("level")).toInt());
    EXPECT_EQ(levels.value(QStringLiteral("Black Toner"), -9), 80);
    EXPECT_EQ(levels.value(QStringLiteral("Yellow Toner"), -9), 20);

    // A queue with no supply information answers with a failure and posts nothing.
    posted.clear();
    auto none = JWInkChecker::inkCheckerWithPrinter(printerFor(QStringLiteral("fendrel_mono")).get());
    bool failed = false;
    QObject::connect(none.get(), &JWInkChecker::checkFailed, none.get(), [&] { failed = true; });
    // The start succeeds even for a queue without supply information; that is only found out
    // during the check and told through the checkFailed signal.
    ASSERT_EQ(none->checkInk(true), kJWNoErr);
    EXPECT_TRUE(fendrel::test::processEventsUntil([&] { return failed; }, 20000));
    EXPECT_TRUE(posted.isEmpty());

    // A null printer still gives a checker object, and its refusal is returned at once instead of
    // through the signal.
    EXPECT_EQ(JWInkChecker::inkCheckerWithPrinter(nullptr)->checkInk(true), kJWParamErr);
}

} // namespace
