/*
 * Sets up a local queue for a network printer behind a small progress sheet. Showing the sheet
 * starts createQueue() on a worker, which probes the printer, picks a name, sends the add request
 * and polls until the driver appears; the result is posted back to the application's thread, where
 * finish() reports it. Controller and worker share a Work record and the printer through shared
 * pointers, so either side may outlive the other. m_reported limits the delegate to one outcome; a
 * queue made here whose result arrives after that, or after the controller is gone, is deleted
 * again.
 */
#include "KQQueueCreationController.h"

#include "VarrowBundle.h"

#include "discovery/KQPrinter.h"
#include "hx/HXDispatch.h"
#include "hx/HXHandover.h"
#include "hx/HXLog.h"
#include "hx/HXSheetPresenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <chrono>
#include <cups/cups.h>
#include <thread>

struct KQQueueCreationController::Work {
    // Set when the sheet is cancelled or the controller dies. The worker looks at it between its
    // network steps, so a request already under way first runs to its end or its timeout.
    std::atomic<bool> cancelled{false};
    // The queue was made by this work (so it may be deleted again), not found already there.
    std::atomic<bool> created{false};
};

namespace {

// Atomic because setDriverTimeoutMs() may write it while a worker reads it. createQueue() reads it
// once, when its wait begins, so a change does not affect a wait already running.
std::atomic<int> g_driverTimeoutMs{20000};
constexpr int kConnectMs = 5000;
constexpr double kReadSeconds = 10.0;
// Bounds the name search: "Office", then "Office_2" up to "Office_9", nine names in all.
constexpr int kMaxNameSuffix = 9;

// libcups on a worker must never prompt for a password (it would read the terminal).
const char *refusePassword(const char *, http_t *, const char *, const char *, void *)
{
    // A null password makes libcups give up the authentication.
    return nullptr;
}

// Closes the connection on whichever return path is taken. httpClose() accepts null, so a failed
// connect needs no special case.
struct Http {
    http_t *http = nullptr;
    ~Http() { httpClose(http); }
};

bool connectScheduler(Http &out)
{
    out.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                            kConnectMs, nullptr);
    // With no callback given, a read that stalls past the limit fails, so a worker cannot hang on
    // a silent scheduler.
    if (out.http)
        httpSetTimeout(out.http, kReadSeconds, nullptr, nullptr);
    return out.http != nullptr;
}

QByteArray queueURI(const QString &name)
{
    char uri[HTTP_MAX_URI];
    // Percent-encodes the name, so a special character cannot break up the path; port 0 leaves the
    // port out of the URI.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", name.toUtf8().constData());
    return QByteArray(uri);
}

// Text that came from the network, made fit for a queue's description: no control characters,
// at most 127 characters.
QByteArray cleanText(const QString &text)
{
    QString t;
    // Control characters become blanks rather than vanish, so the words on either side stay apart;
    // simplified() then folds runs of blanks and trims the ends. "Room 4", a line break and "West"
    // become "Room 4 West". A text of control characters alone ends up empty, and createQueue()
    // then leaves the attribute out.
    for (QChar c : text)
        t.append(c.category() == QChar::Other_Control ? QChar(u' ') : c);
    return t.simplified().left(127).toUtf8();
}

// The queue's device URI and make and model on the scheduler; false when there is no such queue.
bool schedulerQueue(http_t *http, const QString &name, QString *deviceURI, QString *makeModel)
{
    static const char *const attrs[] = {"device-uri", "printer-make-and-model"};
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueURI(name).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, attrs);
    // cupsDoRequest() frees the request itself, so only the response is left to delete.
    ipp_t *response = cupsDoRequest(http, request, "/");
    // The IPP success codes used here run from 0 to IPP_STATUS_OK_CONFLICTING (2), so an answer
    // that ignored some requested attributes still counts as found.
    const bool found = response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
    if (found) {
        // Both out-parameters are optional: the name search wants only the device URI, the driver
        // wait only the make and model. An attribute missing from the answer leaves the caller's
        // string as it was.
        if (ipp_attribute_t *a = ippFindAttribute(response, "device-uri", IPP_TAG_URI); a && deviceURI)
            *deviceURI = QString::fromUtf8(ippGetString(a, 0, nullptr));
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-make-and-model", IPP_TAG_TEXT); a && makeModel)
            *makeModel = QString::fromUtf8(ippGetString(a, 0, nullptr));
    }
    ippDelete(response);
    return found;
}

// Best effort: a failure is logged and not passed on, so callers cannot tell whether the queue is
// gone.
void deleteQueue(http_t *http, const QString &name)
{
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_DELETE_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueURI(name).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippDelete(cupsDoRequest(http, request, "/admin/"));
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        qCWarning(lcFendrelPlatform, "KQQueueCreationController: cannot delete the queue %s: %s",
                  qPrintable(name), cupsLastErrorString());
}

// Whether the printer itself answers Get-Printer-Attributes and takes a driverless format.
bool printerAnswers(const QUrl &url)
{
    const QByteArray uri = url.toString(QUrl::FullyEncoded).toUtf8();
    char scheme[32], userpass[256], host[256], resource[1024];
    int port = 0;
    // Negative results mean a malformed URI or a part too long for its buffer; positive ones are
    // warnings and pass. A URI without a port comes back with 631 for both ipp and ipps.
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.constData(), scheme, sizeof scheme, userpass,
                        sizeof userpass, host, sizeof host, &port, resource, sizeof resource)
        < HTTP_URI_STATUS_OK)
        return false;
    // ipps is encrypted from the start of the connection; plain ipp is encrypted only if that is
    // requested.
    const http_encryption_t encryption = qstrcmp(scheme, "ipps") == 0 ? HTTP_ENCRYPTION_ALWAYS
                                                                     : HTTP_ENCRYPTION_IF_REQUESTED;
    Http device;
    device.http = httpConnect2(host, port, nullptr, AF_UNSPEC, encryption, 1, kConnectMs, nullptr);
    if (!device.http) {
        qCWarning(lcFendrelPlatform, "KQQueueCreationController: the printer at %s does not answer",
                  uri.constData());
        return false;
    }
    httpSetTimeout(device.http, kReadSeconds / 2, nullptr, nullptr);
    static const char *const attrs[] = {"document-format-supported", "printer-make-and-model"};
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, attrs);
    // Sent to the path in the printer's own URI, while the scheduler's requests use fixed paths.
    ipp_t *response = cupsDoRequest(device.http, request, resource);
    bool driverless = false;
    if (response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING) {
        if (ipp_attribute_t *f = ippFindAttribute(response, "document-format-supported", IPP_TAG_MIMETYPE)) {
            // One match is enough: a printer listing "application/octet-stream" and "image/urf"
            // passes, one listing only the first does not.
            for (int i = 0; i < ippGetCount(f); ++i) {
                const char *format = ippGetString(f, i, nullptr);
                driverless = driverless || !qstrcmp(format, "image/pwg-raster")
                    || !qstrcmp(format, "image/urf") || !qstrcmp(format, "application/pdf");
            }
        }
        if (!driverless)
            qCWarning(lcFendrelPlatform, "KQQueueCreationController: the printer at %s takes no driverless format",
                      uri.constData());
    } else {
        qCWarning(lcFendrelPlatform, "KQQueueCreationController: the printer at %s refused its attributes: %s",
                  uri.constData(), cupsLastErrorString());
    }
    ippDelete(response);
    return driverless;
}

// Tells a finished driver from the raw queue that exists before it, going by the wording of the
// make and model: "Office 300 - IPP Everywhere" counts, an empty text does not.
bool isDriverlessModel(const QString &makeModel)
{
    return makeModel.contains(QLatin1String("IPP Everywhere"), Qt::CaseInsensitive)
        || makeModel.contains(QLatin1String("driverless"), Qt::CaseInsensitive);
}

// The whole creation, on a worker: the new (or existing) queue's name, or a null string.
QString createQueue(const KQPrinter &printer, KQQueueCreationController::Work &work)
{
    // libcups keeps the password callback per thread, so each worker job sets it before its first
    // request.
    cupsSetPasswordCB2(refusePassword, nullptr);
    const QUrl url = printer.nearbyURL();
    // This exact text becomes the new queue's device-uri and is also compared with those of
    // existing queues, so both uses need the same encoding.
    const QString device = url.toString(QUrl::FullyEncoded);
    // A cancel during the probe ends here, before the scheduler is contacted, so there is nothing
    // to undo.
    if (!printerAnswers(url) || work.cancelled)
        return {};
    Http scheduler;
    if (!connectScheduler(scheduler)) {
        qCWarning(lcFendrelPlatform, "KQQueueCreationController: the scheduler cannot be reached");
        return {};
    }
    // A free name, or the queue that already prints to this device.
    const QString base = KQQueueCreationController::queueNameForDisplayName(printer.displayName());
    QString name;
    // A name is chosen when schedulerQueue() finds nothing under it. If "Office" prints to another
    // device, "Office_2" is tried next; if that one already has this device URI, it is returned at
    // once with created still false, so a later cancel does not delete a queue that was there
    // before. When all nine names belong to other devices, name stays empty and the creation ends.
    for (int i = 1; i <= kMaxNameSuffix && name.isEmpty(); ++i) {
        const QString candidate = i == 1 ? base : QStringLiteral("%1_%2").arg(base).arg(i);
        QString existingDevice;
        if (!schedulerQueue(scheduler.http, candidate, &existingDevice, nullptr))
            name = candidate;
        else if (existingDevice == device)
            return candidate;
    }
    if (name.isEmpty() || work.cancelled)
        return {};

    // The operation attributes are added before the printer ones because IPP groups are written in
    // the order they are added, and the operation group has to come first.
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueURI(name).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "ppd-name", nullptr, "everywhere");
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device.toUtf8().constData());
    const QByteArray info = cleanText(printer.displayName());
    if (!info.isEmpty())
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, info.constData());
    const QByteArray location = cleanText(printer.location());
    if (!location.isEmpty())
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr, location.constData());
    // CUPS creates a queue stopped and rejecting jobs unless told otherwise; this attribute and
    // the next make it usable.
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippDelete(cupsDoRequest(scheduler.http, request, "/admin/"));
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        qCWarning(lcFendrelPlatform, "KQQueueCreationController: the scheduler refused the queue %s: %s",
                  qPrintable(name), cupsLastErrorString());
        return {};
    }
    // Set only once the scheduler has accepted the queue. From here on, an exit either returns the
    // name or tries to delete the queue and clears the flag.
    work.created = true;

    // The scheduler makes the driver from the printer in the background; until it has, the queue
    // is a raw one. A queue that never gets its driver is no use: it is taken away again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_driverTimeoutMs.load());
    // Each round costs one request plus 200 ms of sleep, so the default 20000 ms allows roughly
    // 100 rounds at most. The deadline is tested after the query, so a driver that turns up in the
    // last round still counts.
    while (!work.cancelled) {
        QString makeModel;
        if (schedulerQueue(scheduler.http, name, nullptr, &makeModel) && isDriverlessModel(makeModel))
            return name;
        if (std::chrono::steady_clock::now() > deadline) {
            qCWarning(lcFendrelPlatform, "KQQueueCreationController: the scheduler made no driver for %s",
                      qPrintable(name));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Reached by timeout and by cancel alike. The null string returned below tells the completion
    // step that it has no queue to report or delete.
    deleteQueue(scheduler.http, name);
    work.created = false;
    return {};
}

// Deletes a queue this controller made but nobody wants any more (cancelled), on a worker.
void deleteUnwantedQueue(const QString &name)
{
    // A job of its own, because the caller is on the application's thread, which must not wait for
    // the scheduler. It opens a fresh connection, as createQueue() closed its own on return.
    hxDispatchGlobal([name] {
        cupsSetPasswordCB2(refusePassword, nullptr);
        Http scheduler;
        if (connectScheduler(scheduler))
            deleteQueue(scheduler.http, name);
    });
}

} // namespace

KQQueueCreationController *KQQueueCreationController::initWithPrinter(const std::shared_ptr<KQPrinter> &printer,
                                                                      KQQueueCreationDelegate *delegate,
                                                                      QObject *parent)
{
    // Refused before an object exists, so callers must check for null.
    if (!printer || !isAcceptableDeviceURL(printer->nearbyURL())) {
        qCWarning(lcFendrelPlatform, "KQQueueCreationController: no usable address for %s",
                  printer ? qPrintable(printer->displayName()) : "(null)");
        return nullptr;
    }
    return new KQQueueCreationController(printer, delegate, parent);
}

KQQueueCreationController::KQQueueCreationController(std::shared_ptr<KQPrinter> printer,
                                                     KQQueueCreationDelegate *delegate, QObject *parent)
    : QObject(parent), m_printer(std::move(printer)), m_delegate(delegate), m_work(std::make_shared<Work>())
{
}

KQQueueCreationController::~KQQueueCreationController()
{
    // The worker holds its own reference to Work, so the flag can still be read after the
    // controller is gone, and a creation under way then undoes itself.
    m_work->cancelled = true;
    // The dialog is created without a parent and so must be deleted here; the QPointer is null if
    // something else deleted it first.
    delete m_window.data();
}

bool KQQueueCreationController::isAcceptableDeviceURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A URL with user information is refused too, so no credentials from a discovered URL end up
    // in a queue's device URI.
    return url.isValid() && (scheme == QLatin1String("ipp") || scheme == QLatin1String("ipps"))
        && !url.host().isEmpty() && url.userInfo().isEmpty();
}

QString KQQueueCreationController::queueNameForDisplayName(const QString &displayName)
{
    QString name;
    // True while the name ends in "_", whether that was added as a join or came from the text, so
    // "a_ b" gives "a_b". "Office Printer (2nd floor)" first becomes "Office_Printer_2nd_floor_"
    // and loses its last "_" below.
    bool lastWasJoin = false;
    for (QChar c : displayName) {
        // The ASCII test is needed because isLetterOrNumber() also accepts letters such as "é";
        // "Café 2" becomes "Caf_2".
        const bool keep = c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.');
        if (keep) {
            name.append(c);
            lastWasJoin = c == u'_';
        } else if (!lastWasJoin && !name.isEmpty()) {
            name.append(u'_');
            lastWasJoin = true;
        }
    }
    // No leading dots (the queue's files would be hidden ones) and no joins at either end.
    while (!name.isEmpty() && (name.front() == u'.' || name.front() == u'_'))
        name.remove(0, 1);
    while (name.endsWith(u'_'))
        name.chop(1);
    // Everything kept is ASCII, so 64 characters are 64 bytes. A suffix from createQueue() comes
    // on top of that.
    name.truncate(64);
    return name.isEmpty() ? QStringLiteral("Printer") : name;
}

void KQQueueCreationController::setDriverTimeoutMs(int ms)
{
    g_driverTimeoutMs = ms;
}

QDialog *KQQueueCreationController::window()
{
    // The same dialog is returned until it is deleted; the QPointer then turns null and the next
    // call builds a new one.
    if (m_window)
        return m_window;
    auto *dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("KQQueueCreationWindow"));
    dialog->setWindowTitle(VarrowLocalizedString(QStringLiteral("Add Printer")));
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(VarrowLocalizedString(QStringLiteral("Adding \u201C%1\u201D\u2026"))
                                 .arg(m_printer->displayName()), dialog);
    title->setObjectName(QStringLiteral("titleTextField"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto *detail = new QLabel(VarrowLocalizedString(QStringLiteral("Setting up the printer\u2019s software.")), dialog);
    detail->setObjectName(QStringLiteral("detailTextField"));
    layout->addWidget(detail);
    auto *progress = new QProgressBar(dialog);
    progress->setObjectName(QStringLiteral("progressIndicator"));
    // An empty range turns the bar into a busy indicator.
    progress->setRange(0, 0);
    layout->addWidget(progress);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(VarrowLocalizedString(QStringLiteral("Cancel")), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancel just rejects the dialog; the work itself is told to stop in sheetDidEnd().
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Lets eventFilter() see the first Show and start the work; later shows do nothing, as
    // startQueueCreation() runs once.
    dialog->installEventFilter(this);
    m_window = dialog;
    return dialog;
}

bool KQQueueCreationController::eventFilter(QObject *watched, QEvent *event)
{
    // The event first: the QPointer comparison casts the watched object, which during its
    // destruction is no longer a dialog.
    if (event->type() == QEvent::Show && watched == m_window)
        startQueueCreation();
    return QObject::eventFilter(watched, event);
}

void KQQueueCreationController::startQueueCreation()
{
    // m_reported also blocks a start after the sheet was ended before any work began.
    if (m_started || m_reported)
        return;
    m_started = true;
    // The worker uses only its copies of the shared pointers; guard is merely carried along and
    // tested in the completion step.
    QPointer<KQQueueCreationController> guard(this);
    std::shared_ptr<Work> work = m_work;
    std::shared_ptr<KQPrinter> printer = m_printer;
    hxDispatchGlobal([guard, work, printer] {
        const QString name = createQueue(*printer, *work);
        // Posted to the application object and not to the controller, because this step must run
        // even when the controller is gone: the queue may have been finished just before the
        // cancel and then has to be deleted.
        QMetaObject::invokeMethod(QCoreApplication::instance(), hxHandedOver([guard, work, name] {
            if (!guard || guard->m_reported) {
                // Cancelled meanwhile: a queue made for nobody goes again.
                if (!name.isEmpty() && work->created)
                    deleteUnwantedQueue(name);
                return;
            }
            guard->finish(name);
        }), Qt::QueuedConnection);
    });
}

void KQQueueCreationController::finish(const QString &printerID)
{
    // Set before the delegate and the sheet are told, so that a sheetDidEnd() following from
    // endSheet() finds the outcome reported and neither cancels nor reports again.
    m_reported = true;
    if (m_delegate)
        m_delegate->queueCreationCompleted(printerID.isEmpty() ? QString() : printerID);
    if (m_window)
        HXSheetPresenter::endSheet(m_window, printerID.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}

void KQQueueCreationController::sheetDidEnd(int)
{
    if (m_reported)
        return;
    // The worker may already have returned a name by now. The completion step then sees m_reported
    // and deletes that queue if this work made it.
    m_work->cancelled = true;
    m_reported = true;
    if (m_delegate)
        m_delegate->queueCreationCompleted(QString());
}
