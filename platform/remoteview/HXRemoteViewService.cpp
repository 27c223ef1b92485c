/*
 * Connects to the host over a local socket, greets it, and closes the connection again if the
 * host's greeting names another interface than the expected one. connectToHost must succeed first,
 * as it creates the connection that sendAndWait uses to turn a callback reply into a blocking
 * result.
 */
#include "HXRemoteViewService.h"

#include "HXRZRunLoopSemaphore.h"
#include "HXRemoteViewLog.h"

#include <memory>

HXRemoteViewService::HXRemoteViewService(HXZRBInterface exported, QString className, HXZRBInterface expectedHost)
    : m_exported(std::move(exported)), m_className(std::move(className)), m_expectedHost(std::move(expectedHost))
{
}

bool HXRemoteViewService::connectToHost(const QString &socketPath)
{
    auto *socket = new QLocalSocket;
    socket->connectToServer(socketPath);
    if (!socket->waitForConnected(5000)) {
        qCWarning(lcRemoteView).noquote() << "Cannot reach the host at" << socketPath << ":" << socket->errorString();
        // The socket has no parent yet, so this path must delete it itself.
        delete socket;
        return false;
    }
    m_connection = new HXRemoteConnection(socket, this);
    connect(m_connection, &HXRemoteConnection::greetingReceived, this, [this](const QVariantMap &greeting) {
        m_hostAccepted = greeting.value(QStringLiteral("Interface")).toString() == m_expectedHost.protocolName;
        if (!m_hostAccepted) {
            qCWarning(lcRemoteView) << "The host speaks another interface";
            m_connection->close();
        }
    });
    connect(m_connection, &HXRemoteConnection::closed, this, &HXRemoteViewService::hostGone);
    return m_connection->sendGreeting({{QStringLiteral("Interface"), m_exported.protocolName},
                                       {QStringLiteral("Class"), m_className}});
}

std::optional<QVariantMap> HXRemoteViewService::sendAndWait(const QVariantMap &message)
{
    if (!m_connection)
        return std::nullopt;
    // Shared with the callbacks, so that a reply arriving after the wait has timed out still
    // writes to live memory.
    auto semaphore = std::make_shared<HXRZRunLoopSemaphore>(HXRZRunLoopSemaphore::PrivateMode);
    auto result = std::make_shared<std::optional<QVariantMap>>();
    if (!m_connection->call(message, [semaphore, result](const QVariantMap &reply, bool replied) {
            if (replied)
                *result = reply;
            // Signalled without a reply too, so a failed call ends the wait with an empty result.
            semaphore->signal();
        }))
        return std::nullopt;
    // The host's death ends the wait too.
    auto token = connect(m_connection, &HXRemoteConnection::closed, this, [semaphore] { semaphore->signal(); });
    semaphore->wait(5.0);
    // Without this, each call would leave one more handler on the connection.
    disconnect(token);
    return *result;
}
