// Jobs submitted to the private scheduler: they land on the queue with the attributes their
// settings ask for, a stopped queue holds them, secrets reach only the printer that takes them,
// and refused jobs leave nothing behind.
#include "platform/printing/JWJobOutcome.h"
#include "platform/printing/JWJobSubmit.h"
#include "support/JobAttributes.h"
#include "support/PrintSystem.h"
#include "support/TestApp.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using fendrel::test::PrintSystem;
using fendrel::test::jobAttributes;

namespace {

// Keys of the settings map that JWJobSubmit takes. The tests also put printer options such as
// InputSlot and plain job attributes such as job-hold-until into the same map, under their bare
// names.
const QString kCopies = QStringLiteral("com.zelto.print.PrintSettings.JWCopies");
const QString kCollate = QStringLiteral("com.zelto.print.PrintSettings.JWCopyCollate");
const QString kDuplexing = QStringLiteral("com.zelto.print.PrintSettings.JWDuplexing");
const QString kFirst = QStringLiteral("com.zelto.print.PrintSettings.JWFirstPage");
const QString kLast = QStringLiteral("com.zelto.print.PrintSettings.JWLastPage");
const QString kMedia = QStringLiteral("com.zelto.print.PageToPaperMappingMediaName");
const QString kJobName = QStringLiteral("com.zelto.print.JobInfo.JWJobName");

// What the scheduler keeps of the job on disk for its backend (its control file).
QMap<QByteArray, QByteArray> spooledAttributes(int jobID)
{
    QMap<QByteArray, QByteArray> out;
    // The control file is named by the letter c and the job number padded to five digits: job 42
    // is c00042. A longer number is kept whole.
    const QByteArray path = QFile::encodeName(PrintSystem::dir()) + "/spool/c" + QByteArray::number(jobID).rightJustified(5, '0');
    const int fd = open(path.constData(), O_RDONLY);
    // An unreadable file gives an empty map, so callers have to check for emptiness before they
    // conclude that an attribute is absent.
    if (fd < 0)
        return out;
    ipp_t *ipp = ippNew();
    if (ippReadFile(fd, ipp) == IPP_STATE_DATA) {
        for (ipp_attribute_t *a = ippFirstAttribute(ipp); a; a = ippNextAttribute(ipp)) {
            // Attributes without a name are the separators between groups in an IPP message, not
            // values.
            if (!ippGetName(a))
                continue;
            char text[1024];
            ippAttributeString(a, text, sizeof text);
            // Groups are flattened into one map, so a name that occurs in two of them keeps the
            // later value. Values are stored as CUPS prints them, cut to fit the buffer.
            out.insert(ippGetName(a), text);
        }
    }
    ippDelete(ipp);
    close(fd);
    return out;
}

int jobCount()
{
    cups_job_t *jobs = nullptr;
    // No queue name, 0 for "my jobs only" and ALL together count the jobs of every user on every
    // queue, finished ones in the history included.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return n;
}

// Shares one private scheduler among its tests, while each test gets its own folder and a fresh
// three-page document. Jobs that would stay in a queue go into held, which TearDown empties.
class SubmitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once, before the first test. The result is only remembered here and asserted in
        // SetUp, so that each test reports a missing scheduler by itself.
        s_ready = PrintSystem::use();
        fendrel::test::ensureApp();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << "the private printing system is not running";
        ASSERT_TRUE(dir.isValid());
        document = dir.filePath(QStringLiteral("job.pdf"));
        QPdfWriter writer(document);
        // Declared after the writer and so destroyed before it when SetUp returns, which completes
        // the PDF before any test submits it.
        QPainter p(&writer);
        // Three pages, so that the page range 2-3 asked for below exists. QPdfWriter starts with a
        // page already open, so newPage is needed only before pages 2 and 3.
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                writer.newPage();
            p.drawText(QPointF(100, 100), QStringLiteral("Page %1").arg(page));
        }
    }
    void TearDown() override
    {
        // Runs after a failed test as well. The last argument, 1, purges the job, so it also
        // disappears from the history that jobCount counts.
        for (const auto &[queue, id] : held)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), id, 1);
    }

    // Records a failure but still returns the id, as a function with a result cannot use ASSERT.
    // Callers must check for an id above 0 before they use it.
    int submit(const QString &queue, const QVariantMap &settings, JWJobAttributeContext ctx = {})
    {
        int id = 0;
        QString error;
        const JWStatus st = JWJobSubmit(queue, document, QString(), settings, &id, ctx, &error);
        EXPECT_EQ(st, kJWNoErr) << qPrintable(error);
        EXPECT_GT(id, 0);
        return id;
    }

    // Static because SetUpTestSuite runs without a fixture object and each test has a new one.
    static inline bool s_ready = false;
    QTemporaryDir dir;
    QString document;
    QList<QPair<QByteArray, int>> held; // jobs to cancel afterwards
};

TEST_F(SubmitTest, JobsLandOnTheQueueWithTheirAttributes)
{
    // Settings on one side, the attributes they must become on the other. Duplexing 2 becomes
    // two-sided-long-edge and 3 two-sided-short-edge; 1 row by 2 columns becomes number-up 2.
    // Three copies with collating off are uncollated, while two copies with no collate setting are
    // collated. A choice the printer does not have, such as the Resolution in the second row, is
    // left out of the job.
    struct Row {
        const char *queue;
        QVariantMap settings;
        QList<QPair<QByteArray, QByteArray>> expected; // "" means absent
    } rows[] = {
        {"fendrel_mono",
         {{kCopies, 3}, {kCollate, false}, {kDuplexing, 2}, {kFirst, 2}, {kLast, 3}, {kMedia, QStringLiteral("A4")},
          {QStringLiteral("InputSlot"), QStringLiteral("Upper")}, {kJobName, QStringLiteral("Quarterly report")}},
         {{"copies", "3"}, {"multiple-document-handling", "separate-documents-uncollated-copies"},
          {"sides", "two-sided-long-edge"}, {"Duplex", "DuplexNoTumble"}, {"page-ranges", "2-3"},
          {"media", "A4"}, {"InputSlot", "Upper"}, {"job-name", "Quarterly report"}}},
        {"fendrel_color",
         {{QStringLiteral("ColorModel"), QStringLiteral("Gray")}, {kDuplexing, 3},
          {QStringLiteral("com.zelto.print.PageFormat.JWOrientation"), 2},
          {QStringLiteral("com.zelto.print.PrintSettings.JWLayoutRows"), 1},
          {QStringLiteral("com.zelto.print.PrintSettings.JWLayoutColumns"), 2},
          {QStringLiteral("Resolution"), QStringLiteral("not-a-choice")}},
         {{"print-color-mode", "monochrome"}, {"ColorModel", "Gray"}, {"sides", "two-sided-short-edge"},
          {"orientation-requested", "landscape"}, {"number-up", "2"}, {"Resolution", ""}, {"copies", ""}}},
        {"fendrel_ipp",
         {{kCopies, 2}, {kMedia, QStringLiteral("Letter")}, {QStringLiteral("cupsPrintQuality"), QStringLiteral("High")},
          {QStringLiteral("OutputBin"), QStringLiteral("FaceUp")}, {QStringLiteral("ColorModel"), QStringLiteral("RGB")},
          {QStringLiteral("job-hold-until"), QStringLiteral("indefinite")}},
         {{"copies", "2"}, {"multiple-document-handling", "separate-documents-collated-copies"},
          {"cupsPrintQuality", "High"}, {"output-bin", "face-up"}, {"OutputBin", "FaceUp"},
          {"print-color-mode", "color"}, {"job-state", "pending-held"}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.queue);
        const int id = submit(QString::fromLatin1(r.queue), r.settings);
        // submit has already recorded the failure, so the remaining queues are still tried.
        if (id <= 0)
            continue;
        // Noted before the checks, so that the job is cancelled whatever they find.
        held.append({r.queue, id});
        const auto attrs = jobAttributes(id);
        // The submission named no document type, so the type seen here was settled on the way to
        // the scheduler.
        EXPECT_EQ(attrs.value("document-format-supplied"), "application/pdf");
        for (const auto &[name, value] : r.expected)
            EXPECT_EQ(attrs.value(name), value) << name.constData();
    }
}

TEST_F(SubmitTest, AStoppedQueueHoldsTheJob)
{
    // The same job on a running queue of the same printer model goes out to its device.
    const int stopped = submit(QStringLiteral("fendrel_stopped"), {{kCopies, 1}});
    const int running = submit(QStringLiteral("fendrel_mono"), {{kCopies, 1}});
    ASSERT_GT(stopped, 0);
    ASSERT_GT(running, 0);
    // Only this job needs cancelling; the other one runs to its end.
    held.append({"fendrel_stopped", stopped});
    // Waiting for the second job to finish gives the first, submitted earlier, at least as long to
    // move. Without this wait, "pending" could merely mean that the scheduler had not got round to
    // it.
    EXPECT_TRUE(fendrel::test::processEventsUntil(
        [&] { return jobAttributes(running).value("job-state") == "completed"; }, 30000));
    EXPECT_EQ(jobAttributes(stopped).value("job-state"), "pending");
}

TEST_F(SubmitTest, ThePINReachesOnlyThePrinterThatTakesOne)
{
    const QString pin = QStringLiteral("31415926");
    // Encryption "none" lets the spooled PIN be compared with the text as given. The indefinite
    // hold keeps both jobs from being printed while their control files are read.
    const QVariantMap settings{{QStringLiteral("job-password"), pin},
                               {QStringLiteral("job-password-encryption"), QStringLiteral("none")},
                               {QStringLiteral("job-account-id"), QStringLiteral("dept-4711")},
                               {QStringLiteral("job-hold-until"), QStringLiteral("indefinite")}};
    QStringList log;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the list and
    // reaches it through this static pointer instead.
    static QStringList *s_log = nullptr;
    s_log = &log;
    // Switches on every level of the fendrel categories, debug included, so that the search for
    // secrets covers the most talkative logging.
    QLoggingCategory::setFilterRules(QStringLiteral("fendrel.*=true"));
    const QtMessageHandler old =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { s_log->append(m); });

    const int driverless = submit(QStringLiteral("fendrel_ipp"), settings);
    const int plain = submit(QStringLiteral("fendrel_mono"), settings);

    // The handler must be put back before the first ASSERT, which may leave the test early: it
    // writes through a pointer to a local list that would then be gone.
    qInstallMessageHandler(old);
    QLoggingCategory::setFilterRules(QString());
    ASSERT_GT(driverless, 0);
    ASSERT_GT(plain, 0);
    held.append({"fendrel_ipp", driverless});
    held.append({"fendrel_mono", plain});

    // The scheduler hides the PIN from job queries but keeps it for the printer's backend.
    EXPECT_FALSE(jobAttributes(driverless).contains("job-password"));
    // The control file is the only place here where the PIN can be seen, since a job query leaves
    // it out.
    const auto spooled = spooledAttributes(driverless);
    if (spooled.isEmpty())
        ADD_FAILURE() << "cannot read the scheduler's copy of job " << driverless;
    EXPECT_EQ(spooled.value("job-password"), pin.toUtf8());
    EXPECT_EQ(spooled.value("job-account-id"), "dept-4711");
    // The check that this map is not empty gives the next two their meaning: in a file that could
    // not be read, nothing would be found either.
    const auto plainSpooled = spooledAttributes(plain);
    EXPECT_FALSE(plainSpooled.isEmpty());
    EXPECT_FALSE(plainSpooled.contains("job-password"));
    EXPECT_FALSE(plainSpooled.contains("job-account-id"));

    // At least one message must have been caught, or the two searches below would pass on an empty
    // log.
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.join(u'\n').contains(pin));
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("dept-4711")));
}

TEST_F(SubmitTest, RefusedJobsLeaveNothingOnTheQueues)
{
    const int before = jobCount();
    // The four refusals differ in how far they get. An unknown queue, a malformed name and a
    // missing file leave no job; only the unsupported type may leave a cancelled one, hence the
    // limit of 1 at the end.
    struct Row {
        const char *name;
        QString queue, document, type;
        JWStatus expected;
    } rows[] = {
        {"no such queue", QStringLiteral("fendrel_nonexistent"), document, QString(), kJWNotFoundErr},
        {"a queue name that is a path", QStringLiteral("../jobs/1"), document, QString(), kJWParamErr},
        {"no document", QStringLiteral("fendrel_mono"), dir.filePath(QStringLiteral("missing.pdf")), QString(), kJWIOErr},
        {"a document type the queue cannot print", QStringLiteral("fendrel_mono"), document,
         QStringLiteral("application/x-fendrel-unknown"), kJWServerErr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Starts at -1, so the 0 expected below must have been set by JWJobSubmit itself on
        // refusal.
        int id = -1;
        QString error;
        EXPECT_EQ(JWJobSubmit(r.queue, r.document, r.type, {}, &id, {}, &error), r.expected);
        EXPECT_EQ(id, 0);
        EXPECT_FALSE(error.isEmpty());
    }
    // A job that was made but whose document was refused is cancelled, not left waiting.
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
    int waiting = 0;
    // Job states are ordered numbers, so "below stopped" takes in pending, held and processing.
    // Each comparison adds 0 or 1 to the count.
    for (int i = 0; i < n; ++i)
        waiting += jobs[i].state < IPP_JSTATE_STOPPED && QByteArray(jobs[i].dest) == "fendrel_mono";
    cupsFreeJobs(n, jobs);
    EXPECT_EQ(waiting, 0);
    EXPECT_LE(jobCount() - before, 1); // at most the cancelled one stays in the history
}

TEST_F(SubmitTest, AsynchronousSubmissionAnswersOnTheMainThread)
{
    QObject receiver;
    // Empty until the callback runs, which lets the same variable show both that the call returned
    // first and that the answer came later.
    std::optional<JWJobSubmitResult> result;
    QThread *answeredOn = nullptr;
    JWJobSubmitAsync(QStringLiteral("fendrel_mono"), document, QString(), {{kCopies, 2}}, &receiver,
                     [&](const JWJobSubmitResult &r) {
                         result = r;
                         answeredOn = QThread::currentThread();
                     });
    EXPECT_FALSE(result.has_value()); // the caller did not wait
    // The answer is delivered through the event loop of this thread, so events have to be
    // processed here; merely sleeping would not let it in.
    ASSERT_TRUE(fendrel::test::processEventsUntil([&] { return result.has_value(); }, 30000));
    EXPECT_EQ(answeredOn, QThread::currentThread());
    EXPECT_EQ(result->status, kJWNoErr) << qPrintable(result->message);
    EXPECT_EQ(jobAttributes(result->jobID).value("copies"), "2");

    // The destination switch takes the same road for a printer.
    JWDestinationRequest request;
    // Type 1 selects the printer. This call is synchronous, so the job id can be used as soon as
    // it returns.
    request.destinationType = 1;
    request.queueName = QStringLiteral("fendrel_color");
    request.documentPath = document;
    request.printSettings = {{kDuplexing, 2}};
    JWDestinationResult delivered;
    ASSERT_EQ(JWSaveDocumentForDestination(request, &delivered), kJWNoErr) << qPrintable(delivered.message);
    EXPECT_EQ(jobAttributes(delivered.jobID).value("sides"), "two-sided-long-edge");
}

// What the application tells the user is what became of the job at the scheduler: a job the
// printer cancels for its options is no "Printed".
TEST_F(SubmitTest, TheJobsOutcomeIsAsTheSchedulerHasIt)
{
    const QString kMedia = QStringLiteral("com.zelto.print.PageToPaperMappingMediaName");
    // One row for each ending: printed, held and cancelled. The held and cancelled lines both
    // begin with "Job ", so further checks below tell them apart by their wording.
    struct Row {
        const char *queue;
        QVariantMap settings;
        const char *state;
        const char *description; // the start of the status line
    } rows[] = {
        {"fendrel_mono", {}, "completed", "Printed the document to fendrel_mono as job "},
        {"fendrel_mono", {{QStringLiteral("job-hold-until"), QStringLiteral("indefinite")}}, "pending-held", "Job "},
        // A size this printer does not list: the printer refuses the job.
        {"fendrel_sec_optional", {{kMedia, QStringLiteral("Legal")}}, "canceled", "Job "},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.state);
        const int id = submit(QString::fromLatin1(r.queue), r.settings);
        // Only the held job would stay on its queue; the other two reach a final state by
        // themselves.
        if (QByteArray(r.state) == "pending-held")
            held.append({QByteArray(r.queue), id});
        JWJobOutcome outcome;
        // A held job counts as an outcome too: the wait must return success with "pending-held",
        // although that job has not finished.
        ASSERT_EQ(JWJobWaitForOutcome(id, 60000, &outcome), kJWNoErr);
        EXPECT_EQ(outcome.state, QLatin1String(r.state)) << qPrintable(outcome.reasons) << " " << qPrintable(outcome.message);
        const QString line = JWJobOutcomeDescription(QString::fromLatin1(r.queue), id, outcome);
        std::printf("%s\n", qPrintable(line));
        // Only the beginning is compared, because the job number that follows differs from run to
        // run.
        EXPECT_TRUE(line.startsWith(QLatin1String(r.description))) << qPrintable(line);
        if (QByteArray(r.state) == "canceled")
            EXPECT_TRUE(line.contains(u"was cancelled: ") && line.contains(u"supplied options")) << qPrintable(line);
        if (QByteArray(r.state) == "pending-held")
            EXPECT_TRUE(line.contains(u"is held")) << qPrintable(line);
    }
    // No job has the number 0, so it is refused as a bad parameter and not treated as a job that
    // cannot be found.
    JWJobOutcome none;
    EXPECT_EQ(JWJobWaitForOutcome(0, 10, &none), kJWParamErr);
}

} // namespace
