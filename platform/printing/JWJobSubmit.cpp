/*
 * Sends a document to its destination: a scheduler queue, a local PDF or PostScript file, the PDF
 * viewer or a workflow item. For a queue, the settings become job attributes, a job is created
 * with them, and the document is streamed into that job; a failure after creation cancels the job.
 * The asynchronous forms run the same submission on a worker pool and queue the callback to the
 * receiver's thread. For the viewer and workflow items a PDF is written into a temporary folder
 * that has to outlive the call.
 */
#include "JWJobSubmit.h"
#include "JWWorkflow.h"
#include "JWHandOffFolder.h"
#include "hx/HXDispatch.h"
#include "hx/HXHandover.h"
#include "hx/HXLog.h"
#include "JWPrintSettings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>


namespace {

// Queue names as the scheduler allows them; anything else could change the request's URI.
bool isValidQueueName(const QString &queue)
{
    // The limit counts UTF-8 bytes, not characters: 64 times "ü" is 128 bytes and is refused.
    // Letters outside ASCII are otherwise allowed.
    if (queue.isEmpty() || queue.toUtf8().size() > 127)
        return false;
    for (QChar c : queue)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\#?'\"").contains(c))
            return false;
    return true;
}

bool isValidMimeType(const QString &type)
{
    // Lower case only and without parameters: "application/pdf" passes, "Application/PDF" and
    // "text/plain;charset=utf-8" do not.
    static const QRegularExpression re(QStringLiteral("^[a-z0-9][a-z0-9.+\\-]*/[a-z0-9][a-z0-9.+\\-]*$"));
    return re.match(type).hasMatch();
}

// A connection that keeps secrets from the network: this machine's socket, or encrypted.
bool connectionKeepsSecrets(http_t *http)
{
    if (httpIsEncrypted(http))
        return true;
    // Without encryption the peer's address decides: a domain socket or a loopback address stays
    // on this machine. An unknown address counts as the network.
    http_addr_t *addr = httpGetAddress(http);
    if (!addr)
        return false;
    return httpAddrFamily(addr) == AF_LOCAL || httpAddrLocalhost(addr);
}

// Closes the connection on every way out of a scope. Do not copy a holder: both copies would close
// the same connection. The same goes for the two holders below.
struct HttpHolder {
    http_t *http = nullptr;
    ~HttpHolder() { if (http) httpClose(http); }
};

struct PPDHolder {
    ppd_file_t *ppd = nullptr;
    ~PPDHolder() { if (ppd) ppdClose(ppd); }
};

// Both fields must be set together, since the count tells cupsFreeOptions how many entries to
// free. The initial 0 and null free nothing.
struct OptionsHolder {
    int count = 0;
    cups_option_t *options = nullptr;
    ~OptionsHolder() { cupsFreeOptions(count, options); }
};

// Blocks for up to 30 seconds while connecting and answers null on failure. The caller owns the
// connection and closes it.
http_t *connectToScheduler()
{
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
}

// The queue's PPD from the scheduler, opened for this call only; null for a queue without one.
// It takes a connection of its own: a refused download can leave a connection unusable.
ppd_file_t *fetchQueuePPD(const QByteArray &queue)
{
    HttpHolder conn;
    conn.http = connectToScheduler();
    http_t *http = conn.http;
    if (!http)
        return nullptr;
    // An empty path makes cupsGetPPD3 create a temporary file and put its name here; a
    // modification time of 0 asks for the PPD whatever its age. The file is ours to delete, even
    // after a failed download.
    char path[1024] = "";
    time_t modtime = 0;
    if (cupsGetPPD3(http, queue.constData(), &modtime, path, sizeof path) != HTTP_STATUS_OK) {
        if (path[0])
            unlink(path);
        return nullptr;
    }
    ppd_file_t *ppd = ppdOpenFile(path);
    // ppdOpenFile has read everything into memory by now, so the file can go even when parsing
    // failed and ppd is null. The caller closes the result with ppdClose.
    unlink(path);
    return ppd;
}

// CUPS keeps one last error per thread, so read it on the thread that made the failing call and
// before another CUPS call replaces it.
QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// A file name for the viewer's copy: the job's name without path separators or control characters.
QString viewerFileName(const QString &jobName)
{
    QString name;
    // Replacing separators keeps the file inside its folder, and dropping leading dots avoids
    // hidden names. "../Report.pdf" becomes ".._Report.pdf", then "_Report.pdf", loses its suffix
    // and gets it back at the end. "..." leaves nothing and becomes "Untitled.pdf".
    for (QChar c : jobName)
        name.append(c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ? QChar(u'_') : c);
    name = name.simplified();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.endsWith(QStringLiteral(".pdf")))
        name.chop(4);
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    return name.left(200) + QStringLiteral(".pdf");
}

} // namespace

// Blocks on the network until the scheduler has accepted or refused the document. Everything that
// can be checked beforehand (names, document, queue, settings) comes before the job is created, so
// those failures leave nothing on the queue. outJobID is 0 unless the whole submission succeeds;
// outError is written only on failure.
JWStatus JWJobSubmit(const QString &queue, const QString &documentPath, const QString &mimeType,
                     const QVariantMap &settings, int *outJobID, const JWJobAttributeContext &context,
                     QString *outError)
{
    auto fail = [&](JWStatus status, const QString &message) {
        if (outError)
            *outError = message;
        qCCritical(lcFendrelPlatform, "%s: %s: %s", "JWJobSubmit", qUtf8Printable(queue), qUtf8Printable(message));
        return status;
    };
    if (outJobID)
        *outJobID = 0;
    const QString type = mimeType.isEmpty() ? QStringLiteral("application/pdf") : mimeType;
    if (!isValidQueueName(queue))
        return fail(kJWParamErr, QStringLiteral("not a queue name"));
    if (!isValidMimeType(type))
        return fail(kJWParamErr, QStringLiteral("not a document type"));
    QFile document(documentPath);
    if (!document.open(QIODevice::ReadOnly))
        return fail(kJWIOErr, QStringLiteral("cannot read the document: ") + document.errorString());

    HttpHolder conn;
    conn.http = connectToScheduler();
    if (!conn.http)
        return fail(kJWServerErr, QStringLiteral("cannot reach the scheduler: ") + lastError());

    const QByteArray queueName = queue.toUtf8();
    // The lookup serves only to show that the queue exists, so its result is freed at once.
    if (cups_dest_t *dest = cupsGetNamedDest(conn.http, queueName.constData(), nullptr))
        cupsFreeDests(1, dest);
    else
        return fail(kJWNotFoundErr, QStringLiteral("the scheduler has no such queue"));
    PPDHolder ppd;
    // Null is fine here: the attributes are then built from the fixed set of common keywords.
    ppd.ppd = fetchQueuePPD(queueName);

    JWJobAttributeContext ctx = context;
    // This can only withdraw the caller's permission, not grant it. A PIN that the destination
    // takes then fails the submission below instead of being dropped silently.
    ctx.secretsAllowed = ctx.secretsAllowed && connectionKeepsSecrets(conn.http);
    JWJobAttributes attrs;
    if (const JWStatus st = JWJobAttributesFromSettings(settings, ppd.ppd, ctx, &attrs); st != kJWNoErr)
        return fail(st, QStringLiteral("the job's settings cannot be sent to this printer"));
    QByteArray title = attrs.value("job-name");
    // Without a job name the document's file name serves: "/tmp/report.pdf" gives "report.pdf".
    if (title.isEmpty())
        title = QFileInfo(documentPath).fileName().toUtf8();
    attrs.remove("job-name"); // the title travels as the job's name

    OptionsHolder options;
    options.count = attrs.toCupsOptions(&options.options);
    const int jobID = cupsCreateJob(conn.http, queueName.constData(), title.constData(), options.count, options.options);
    // From here on the job exists on the scheduler, so a failure to deliver the document must go
    // through abandon rather than fail.
    if (jobID <= 0)
        return fail(kJWServerErr, QStringLiteral("the job was refused (%1): %2")
                                      .arg(ippErrorString(cupsLastError()), lastError()));

    auto abandon = [&](const QString &message) {
        // The text is composed first because the CUPS calls below replace the last error.
        const QString why = message + QStringLiteral(": ") + lastError();
        // A job without its document would wait on the queue until the scheduler gives up on it.
        HttpHolder cancel;
        // A connection of its own, as the first may be stuck in an unfinished request. The final 0
        // cancels the job without purging it.
        cancel.http = connectToScheduler();
        if (cancel.http)
            cupsCancelJob2(cancel.http, queueName.constData(), jobID, 0);
        return fail(kJWServerErr, why);
    };
    const QByteArray docName = QFileInfo(documentPath).fileName().toUtf8();
    // The final 1 marks this as the job's last document, so the scheduler need not wait for more.
    // HTTP_STATUS_CONTINUE means it is ready for the data.
    if (cupsStartDocument(conn.http, queueName.constData(), jobID, docName.constData(), type.toLatin1().constData(), 1)
        != HTTP_STATUS_CONTINUE)
        return abandon(QStringLiteral("the document was refused"));
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        // Only the n bytes just read are sent, so the buffer needs no clearing. A file of 150000
        // bytes goes as 65536, 65536 and 18928 bytes; the next read gives 0 and ends the loop.
        const qint64 n = document.read(chunk.data(), chunk.size());
        if (n < 0) {
            cupsFinishDocument(conn.http, queueName.constData());
            return abandon(QStringLiteral("cannot read the document"));
        }
        if (n == 0)
            break;
        if (cupsWriteRequestData(conn.http, chunk.constData(), size_t(n)) != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(conn.http, queueName.constData());
            return abandon(QStringLiteral("the document could not be sent"));
        }
    }
    // IPP success codes run from 0 up to this constant, and error codes lie above it, so a success
    // with remarks, such as ignored attributes, still passes.
    if (cupsFinishDocument(conn.http, queueName.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return abandon(QStringLiteral("the document was not accepted"));

    qCDebug(lcFendrelPlatform, "%s: job %d on %s: %s", "JWJobSubmit", jobID, queueName.constData(),
            qUtf8Printable(attrs.description()));
    if (outJobID)
        *outJobID = jobID;
    return kJWNoErr;
}

QFuture<JWJobSubmitResult> JWJobSubmitAsync(const QString &queue, const QString &documentPath,
                                            const QString &mimeType, const QVariantMap &settings,
                                            QObject *receiver,
                                            std::function<void(const JWJobSubmitResult &)> done,
                                            const JWJobAttributeContext &context)
{
    // Guards against a receiver deleted while the job is being sent: done is then not called, but
    // the future still carries the result. The receiver's thread needs a running event loop for
    // the queued call.
    QPointer<QObject> target = receiver ? receiver : QCoreApplication::instance();
    return QtConcurrent::run(hxWorkerPool(), hxHandedOver([=]() {
        JWJobSubmitResult result;
        result.status = JWJobSubmit(queue, documentPath, mimeType, settings, &result.jobID, context, &result.message);
        if (done) {
            if (QObject *t = target.data())
                QMetaObject::invokeMethod(t, hxHandedOver([done, result] { done(result); }), Qt::QueuedConnection);
        }
        return result;
    }));
}

QFuture<JWJobSubmitResult> JWJobSubmitAsync(const QString &queue, const QString &documentPath,
                                            const QString &mimeType, JWPrintSettings settings,
                                            QObject *receiver,
                                            std::function<void(const JWJobSubmitResult &)> done,
                                            const JWJobAttributeContext &context)
{
    // The settings object is read here, on the calling thread; the worker gets only the
    // dictionary.
    QVariantMap dict;
    JWPrintSettingsCreateDict(settings, &dict);
    return JWJobSubmitAsync(queue, documentPath, mimeType, dict, receiver, std::move(done), context);
}

JWStatus JWSaveDocumentForDestination(const JWDestinationRequest &request, JWDestinationResult *outResult)
{
    JWDestinationResult result;
    auto finish = [&](JWStatus status) {
        result.status = status;
        if (outResult)
            *outResult = result;
        return status;
    };
    // Options given in the request win over those derived from the settings and document tags.
    // They are worked out only in the branches that write a PDF.
    auto pdfOptions = [&] {
        if (request.pdfOptions)
            return *request.pdfOptions;
        return JWPDFFileOptionsFromAuxDictionary(request.printSettings.value(kJWPDFAuxDictionaryKey).toMap(),
                                                 request.documentTags);
    };

    switch (request.destinationType) {
    case 1: // printer
    case 3: // fax: a fax queue takes the job like any other
        return finish(JWJobSubmit(request.queueName, request.documentPath, QStringLiteral("application/pdf"),
                                  request.printSettings, &result.jobID, request.jobContext, &result.message));
    case 2: { // file
        if (!request.destinationURL.isLocalFile()) {
            result.message = QStringLiteral("the destination is not a local file");
            return finish(kJWParamErr);
        }
        result.outputPath = request.destinationURL.toLocalFile();
        if (request.destinationFormat == u"application/postscript")
            return finish(JWWritePostScriptFile(request.documentPath, result.outputPath, &result.message));
        // An empty format means PDF.
        if (!request.destinationFormat.isEmpty() && request.destinationFormat != u"application/pdf") {
            result.message = QStringLiteral("not a file format: ") + request.destinationFormat;
            return finish(kJWParamErr);
        }
        return finish(JWWritePDFFile(request.documentPath, result.outputPath, pdfOptions(), &result.message));
    }
    case 4:   // the PDF viewer
    case 5: { // a workflow item, run on the written PDF
        // Tested before the folder is made, so there is nothing to clean up.
        if (request.destinationType == 5 && !request.destinationURL.isLocalFile()) {
            result.message = QStringLiteral("no workflow item to run");
            return finish(kJWDestinationUnsupportedErr);
        }
        static std::once_flag sweep;
        // Runs once per process, before its first hand-off folder is made; other threads arriving
        // meanwhile wait for it to finish.
        std::call_once(sweep, JWRemoveOldHandOffFolders);
        QTemporaryDir dir(QDir::tempPath() + u'/' + QLatin1String(kJWHandOffFolderPrefix) + QStringLiteral("XXXXXX"));
        if (!dir.isValid()) {
            result.message = dir.errorString();
            return finish(kJWIOErr);
        }
        // From here each way out must either remove the folder or pass it to
        // JWRemoveHandOffFolderWhenRead, or it stays behind.
        dir.setAutoRemove(false); // the viewer or the item reads the file after this returns
        QString jobName = request.jobContext.jobName;
        if (jobName.isEmpty())
            jobName = request.printSettings.value(QStringLiteral("com.zelto.print.JobInfo.JWJobName")).toString();
        result.outputPath = dir.filePath(viewerFileName(jobName));
        JWPDFFileOptions options = pdfOptions();
        // Only a null title is filled in; one set to an empty string is kept as it is.
        if (options.title.isNull() && !jobName.isEmpty())
            options.title = jobName;
        if (const JWStatus st = JWWritePDFFile(request.documentPath, result.outputPath, options, &result.message);
            st != kJWNoErr) {
            dir.remove();
            return finish(st);
        }
        if (request.destinationType == 5) {
            qint64 program = 0;
            const JWStatus st = JWWorkflowRunItem(request.destinationURL, result.outputPath, &result.message, &program);
            if (st != kJWNoErr || program == 0)
                dir.remove(); // nobody is going to read it, or the item has its own copy
            else
                JWRemoveHandOffFolderWhenRead(dir.path(), result.outputPath, program);
            return finish(st);
        }
        JWRemoveHandOffFolderWhenRead(dir.path(), result.outputPath, 0);
        if (request.openInViewer) {
            // The desktop's own opener, never a shell: the URL is one argument of its own.
            const QUrl url = QUrl::fromLocalFile(result.outputPath);
            QCoreApplication *app = QCoreApplication::instance();
            // The opener belongs on the application's thread. From a worker the call is queued, so
            // this function may return before the viewer opens, and its status speaks only for the
            // written file.
            if (app && QThread::currentThread() == app->thread())
                QDesktopServices::openUrl(url);
            else if (app)
                QMetaObject::invokeMethod(app, hxHandedOver([url] { QDesktopServices::openUrl(url); }), Qt::QueuedConnection);
        }
        return finish(kJWNoErr);
    }
    default:
        result.message = QStringLiteral("no such destination type");
        return finish(kJWParamErr);
    }
}
