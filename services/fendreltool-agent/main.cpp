// The helper agent "com.zelto.fendreltool.agent": the workflow editor hands it the user's edited
// list of PDF workflow items (command 18), and it makes the user's workflow folder match. It
// listens on a socket in the user's private runtime folder, talks only to processes of its own
// user, takes file URLs only, and quits when idle.
#include "platform/printing/JWWorkflow.h"
#include "platform/support/JWZRBSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kIdleQuitMs = 60000;

QVariantMap answer(JWStatus status, const QString &message = {})
{
    return {{QStringLiteral("status"), status}, {QStringLiteral("message"), message}};
}

// The editor's entries with their locations as URLs; none when any location is not a file URL.
bool fileURLEntries(const QVariantList &in, QVariantList *out)
{
    for (const QVariant &v : in) {
        QVariantMap entry = v.toMap();
        const QUrl url(entry.value(kJWWorkflowItemURLKey).toString(), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
            return false;
        entry.insert(kJWWorkflowItemURLKey, url);
        QVariantList children;
        if (entry.contains(kJWWorkflowItemsKey)) {
            if (!fileURLEntries(entry.value(kJWWorkflowItemsKey).toList(), &children))
                return false;
            entry.insert(kJWWorkflowItemsKey, children);
        }
        out->append(entry);
    }
    return true;
}

QVariantMap handle(const QVariantMap &request)
{
    const int command = request.value(QStringLiteral("command"), -1).toInt();
    const QVariantMap args = request.value(QStringLiteral("args")).toMap();
    if (command != kJWZRBSaveWorkflowItemsCommand)
        return answer(kJWParamErr, QStringLiteral("unknown command"));
    QVariantList items;
    if (!fileURLEntries(args.value(QStringLiteral("temp")).toList(), &items))
        return answer(kJWParamErr, QStringLiteral("workflow items must be file URLs"));
    QString error;
    const JWStatus st = JWWorkflowSaveUserItems(items, &error);
    return answer(st, error);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString path = JWZRBSupport::socketPathFor(kJWFendrelToolAgentService);
    if (path.isEmpty())
        return 1; // no private folder to listen in

    // A socket file nobody answers on is a leftover of an agent that died; one that answers
    // means another agent already serves.
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500))
            return 0;
        QLocalServer::removeServer(path);
    }
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(path)) {
        qWarning("%s: cannot listen on %s: %s", "main", qUtf8Printable(path), qUtf8Printable(server.errorString()));
        return 1;
    }

    QTimer idle;
    idle.setSingleShot(true);
    bool ok = false;
    const int idleMs = qEnvironmentVariableIntValue("FENDREL_SERVICE_IDLE_MS", &ok);
    idle.setInterval(ok && idleMs > 0 ? idleMs : kIdleQuitMs);
    QObject::connect(&idle, &QTimer::timeout, &app, &QCoreApplication::quit);
    idle.start();

    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            idle.start();
            if (!JWZRBSupport::peerIsSameUser(*socket)) {
                qWarning("%s: refused a client of another user", "main");
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // One request per connection; a slow or silent client costs at most the time-out.
            QVariantMap request;
            if (JWZRBSupport::readMessage(*socket, &request, 5000)) {
                socket->write(JWZRBSupport::frame(handle(request)));
                socket->waitForBytesWritten(5000);
            }
            socket->disconnectFromServer();
            socket->deleteLater();
        }
    });
    return app.exec();
}
