/*
 * Starts a service program, waits for it to connect back over a local socket, and gives the caller
 * a controller bound to that connection, or null with a reason. A request object holds the server,
 * the time limit and the process meanwhile; accept() checks the peer and its greeting, and
 * finish() ends the request at whichever outcome comes first. On success attach() moves connection
 * and process to the controller. From then on a bad message, a closed connection, the program's
 * exit and endService() all lead to serviceEnded(), which reports just the first of them.
 */
#include "HXRemoteViewController.h"

#include "HXRemoteViewLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef FENDREL_BUILD_SERVICES_DIR
#define FENDREL_BUILD_SERVICES_DIR ""
#endif
#ifndef FENDREL_REMOTEVIEW_SERVICES_INSTALL_DIR
#define FENDREL_REMOTEVIEW_SERVICES_INSTALL_DIR "/usr/local/libexec/fendrel"
#endif

QString HXRemoteViewPrivateFolder(QString *error)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        *error = QStringLiteral("no runtime folder");
        return {};
    }
    const QString folder = runtime + QStringLiteral("/fendrel");
    const QByteArray path = QFile::encodeName(folder);
    // The mode is given at creation, so the folder does not exist with wider rights even for a
    // moment. An entry that is already there is judged by the checks below.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("cannot make %1").arg(folder);
        return {};
    }
    struct stat st {};
    // lstat does not follow a link, so a link to a folder fails S_ISDIR. The mask picks the rights
    // of group and others: mode 0755 leaves 055 and is refused, 0700 leaves 0.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 077) != 0) {
        *error = QStringLiteral("%1 is not a private folder of this user").arg(folder);
        return {};
    }
    return folder;
}

namespace {
HXRemoteViewController::Launcher &launcher()
{
    static HXRemoteViewController::Launcher l;
    return l;
}

const QString kInterfaceKey = QStringLiteral("Interface");
const QString kClassKey = QStringLiteral("Class");
constexpr int kConnectTimeoutMs = 5000;

bool peerCredentials(QLocalSocket *socket, pid_t *pid, uid_t *uid)
{
    // The kernel records these values when the peer connects; they are not something the peer
    // sends. On failure the caller's variables stay as they were.
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    *pid = cred.pid;
    *uid = cred.uid;
    return true;
}
} // namespace

// One pending request: the listening socket, the started program and the time limit.
struct HXRemoteViewRequest : QObject {
    HXRemoteViewControllerParameters parameters;
    HXRemoteViewController::Factory factory;
    HXRemoteViewController::ConnectionHandler handler;
    QLocalServer server;
    // Null when a launcher stands in for the program, and again once the controller has taken the
    // process over.
    QPointer<QProcess> process;
    QTimer limit;
    bool done = false;

    void finish(HXRemoteViewController *controller, const QString &error)
    {
        if (done)
            return;
        // Set before the kill below: waitForFinished can emit finished, whose handler calls finish
        // again, and that nested call has to return at once.
        done = true;
        server.close();
        if (!controller && process) {
            process->kill();
            process->waitForFinished(1000);
        }
        if (!controller && !error.isEmpty())
            qCWarning(lcRemoteView).noquote() << "No remote view from" << parameters.serviceBundleIdentifier << ":" << error;
        // finish often runs inside a signal of the request's own server, timer or process, so the
        // request is deleted later, from the event loop. The handler comes last, when the request
        // has nothing left to do.
        auto h = handler;
        deleteLater();
        h(controller, error);
    }

    void accept(QLocalSocket *socket)
    {
        pid_t pid = 0;
        uid_t uid = 0;
        const bool known = peerCredentials(socket, &pid, &uid);
        // The connecting process must be the started one itself: with process id 4100, a child
        // 4101 of the service is refused. A refusal does not end the request; the server goes on
        // listening until the time limit.
        const bool pidOK = !process || (process->processId() == pid);
        if (!known || uid != ::geteuid() || !pidOK) {
            qCWarning(lcRemoteView) << "Refused a remote-view peer (pid" << pid << "uid" << uid << ")";
            socket->abort();
            socket->deleteLater();
            return;
        }
        server.close(); // one peer per request: nobody else may connect afterwards
        auto *connection = new HXRemoteConnection(socket);
        connect(connection, &HXRemoteConnection::greetingReceived, this, [this, connection](const QVariantMap &greeting) {
            // Made before the check, because the expected interface name comes from the
            // controller; on a mismatch it is deleted again without having been attached.
            HXRemoteViewController *controller = factory();
            if (greeting.value(kInterfaceKey).toString() != controller->serviceViewControllerInterface().protocolName
                || greeting.value(kClassKey).toString() != parameters.serviceViewControllerClassName) {
                delete controller;
                connection->deleteLater();
                finish(nullptr, QStringLiteral("the service speaks another interface"));
                return;
            }
            // Drops the request's handlers, so that a later close reaches the controller and not
            // the finished request.
            connection->disconnect(this);
            connection->sendGreeting({{kInterfaceKey, controller->exportedInterface().protocolName}});
            controller->attach(connection, process);
            process = nullptr;
            finish(controller, {});
        });
        connect(connection, &HXRemoteConnection::closed, this, [this, connection] {
            connection->deleteLater();
            finish(nullptr, QStringLiteral("the service closed the connection before greeting"));
        });
    }
};

void HXRemoteServiceProxy::hostToRemoteServiceMessage(const QVariantMap &message, Reply reply)
{
    HXRemoteConnection *connection = m_controller ? m_controller->m_connection : nullptr;
    // The answer is passed as a pointer to this callback's own argument, so reply must copy what
    // it wants to keep.
    const bool sent = connection && connection->call(message, [reply](const QVariantMap &answer, bool replied) {
        if (reply)
            reply(replied ? &answer : nullptr);
    });
    if (!sent && m_errorHandler)
        m_errorHandler(QStringLiteral("the connection to the service is closed"));
}

void HXRemoteViewController::setServiceLauncher(Launcher l)
{
    launcher() = std::move(l);
}

QString HXRemoteViewController::servicesFolder()
{
    const QString env = qEnvironmentVariable("FENDREL_SERVICES_DIR");
    if (!env.isEmpty())
        return env;
    // A build tree runs its own programs; an installed panel those of its install folder.
    const QString built = QString::fromUtf8(FENDREL_BUILD_SERVICES_DIR);
    if (!built.isEmpty() && QFileInfo(built).isDir())
        return built;
    return QString::fromUtf8(FENDREL_REMOTEVIEW_SERVICES_INSTALL_DIR);
}

void HXRemoteViewController::requestViewController(const HXRemoteViewControllerParameters &parameters, Factory factory,
                                                   ConnectionHandler handler)
{
    // The request has no owner: it deletes itself in finish, so each way out of this function has
    // to lead there.
    auto *request = new HXRemoteViewRequest;
    request->parameters = parameters;
    request->factory = std::move(factory);
    request->handler = std::move(handler);
    QString error;
    const QString folder = HXRemoteViewPrivateFolder(&error);
    if (folder.isEmpty()) {
        // Put off to the event loop, so the handler hears of this early failure after the caller
        // has returned from the request.
        QTimer::singleShot(0, request, [request, error] { request->finish(nullptr, error); });
        return;
    }
    const QString socketPath = folder + QStringLiteral("/remote-view-%1-%2")
                                            .arg(QCoreApplication::applicationPid())
                                            .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    // Has to be set before listen, which creates the socket with these rights.
    request->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!request->server.listen(socketPath)) {
        const QString e = request->server.errorString();
        QTimer::singleShot(0, request, [request, e] { request->finish(nullptr, e); });
        return;
    }
    QObject::connect(&request->server, &QLocalServer::newConnection, request, [request] {
        while (QLocalSocket *socket = request->server.nextPendingConnection())
            request->accept(socket);
    });
    // Not stopped when a peer connects, so it also ends a request whose peer stays silent and
    // sends no greeting.
    request->limit.setSingleShot(true);
    QObject::connect(&request->limit, &QTimer::timeout, request,
                     [request] { request->finish(nullptr, QStringLiteral("no connection within 5 seconds")); });
    request->limit.start(kConnectTimeoutMs);

    if (launcher()) {
        if (!launcher()(parameters, socketPath))
            QTimer::singleShot(0, request, [request] { request->finish(nullptr, QStringLiteral("the launcher failed")); });
        return;
    }
    const QString program = servicesFolder() + QLatin1Char('/') + parameters.serviceBundleIdentifier;
    // A slash would let the identifier name a program outside the services folder, as
    // "../other/tool" does.
    if (parameters.serviceBundleIdentifier.contains(QLatin1Char('/')) || !QFileInfo(program).isExecutable()) {
        QTimer::singleShot(0, request, [request, program] {
            request->finish(nullptr, QStringLiteral("no service program %1").arg(program));
        });
        return;
    }
    auto *process = new QProcess(request);
    process->setProgram(program);
    process->setArguments(QStringList{QStringLiteral("--connect"), socketPath} + parameters.serviceArguments);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // Set before the start, since accept takes a null process to mean a launcher and skips the
    // process id check.
    request->process = process;
    // A program that fails to start emits no finished signal, so this case needs its own handler;
    // a crash arrives through finished below.
    QObject::connect(process, &QProcess::errorOccurred, request, [request](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            request->finish(nullptr, QStringLiteral("the service program did not start"));
    });
    QObject::connect(process, &QProcess::finished, request,
                     [request] { request->finish(nullptr, QStringLiteral("the service ended before it connected")); });
    process->start();
}

HXRemoteViewController::HXRemoteViewController() : m_view(new HXRemoteView)
{
    m_proxy.m_controller = this;
}

HXRemoteViewController::~HXRemoteViewController()
{
    if (m_connection) {
        // Disconnected first, so that tearing down connection and process cannot call
        // serviceEnded, and through it a virtual method, on a half-destroyed controller.
        m_connection->disconnect(this);
        delete m_connection;
    }
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
        delete m_process;
    }
    // A view placed in another widget belongs to that parent. If the parent has already deleted
    // it, the QPointer is null.
    if (m_view && !m_view->parent())
        delete m_view;
}

qint64 HXRemoteViewController::servicePid() const
{
    return m_process ? m_process->processId() : 0;
}

void HXRemoteViewController::attach(HXRemoteConnection *connection, QProcess *process)
{
    m_connection = connection;
    connection->setParent(nullptr);
    connection->setCallHandler([this](const QVariantMap &message, const HXRemoteConnection::Replier &reply) {
        remoteMessage(message, reply);
    });
    connect(connection, &HXRemoteConnection::protocolError, this, [this](const QString &error) {
        // A service that sends what it must not is ended: nothing it says can be trusted now.
        if (m_process)
            m_process->kill();
        serviceEnded(error);
    });
    connect(connection, &HXRemoteConnection::closed, this, [this] { serviceEnded(QStringLiteral("the connection closed")); });
    if (process) {
        m_process = process;
        // Taken from the request, which would otherwise delete the process along with itself; the
        // destructor here deletes it instead.
        process->setParent(nullptr);
        connect(process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            serviceEnded(status == QProcess::CrashExit ? QStringLiteral("the service crashed")
                                                       : QStringLiteral("the service exited with %1").arg(code));
        });
    }
}

void HXRemoteViewController::serviceEnded(const QString &error)
{
    if (m_terminated)
        return;
    // Set before close, so that a closed signal arriving during the call finds the end already
    // recorded. A crash can show as a closed connection or as the program's exit; the first to
    // arrive gives the reason.
    m_terminated = true;
    if (m_connection)
        m_connection->close();
    viewServiceDidTerminateWithError(error);
}

void HXRemoteViewController::endService(const QString &reason)
{
    // SIGKILL ends a stopped process too; its exit is reaped by the process object later.
    if (m_process)
        m_process->kill();
    // Reported now with the caller's reason; the exit caused by the kill arrives later and is
    // ignored.
    serviceEnded(reason);
}

HXRemoteServiceProxy *HXRemoteViewController::serviceViewControllerProxyWithErrorHandler(HXRemoteServiceProxy::ErrorHandler handler)
{
    // There is one proxy per controller, so the new handler also replaces the one set by earlier
    // callers.
    m_proxy.m_errorHandler = std::move(handler);
    return &m_proxy;
}

void HXRemoteViewController::viewServiceDidTerminateWithError(const QString &error)
{
    qCWarning(lcRemoteView).noquote() << "The remote view service ended:" << error;
}
