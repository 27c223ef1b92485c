/*
 * Sends one command to a helper service and blocks until the answer is in. sendCommandSync leads:
 * connectTo reaches the service, starting its program if nobody listens, peerIsSameUser checks who
 * is at the other end before anything is written, frame packs the request and readMessage unpacks
 * the answer. Each command uses a socket of its own, so the object carries nothing but the service
 * name from one call to the next.
 */
#include "JWZRBSupport.h"
#include "hx/HXLog.h"
#include "remoteview/HXRemoteViewController.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef FENDREL_SERVICES_INSTALL_DIR
#define FENDREL_SERVICES_INSTALL_DIR "/usr/local/libexec/fendrel"
#endif

const QString kJWFendrelToolAgentService = QStringLiteral("com.zelto.fendreltool.agent");

std::shared_ptr<JWZRBSupport> JWZRBSupport::zrbSupportFor(const QString &service)
{
    // The name becomes the last part of both the socket path and the program path, so "../x" or
    // ".x" must not get through. The caller gets a null pointer for such a name.
    if (service.isEmpty() || service.contains(u'/') || service.startsWith(u'.'))
        return nullptr;
    return std::shared_ptr<JWZRBSupport>(new JWZRBSupport(service));
}

QString JWZRBSupport::socketPathFor(const QString &service)
{
    // Made and checked as the remote views' sockets are: this user's own 0700 folder, no link
    // (whose target a change of mode would reach).
    QString error;
    const QString dir = HXRemoteViewPrivateFolder(&error);
    if (dir.isEmpty()) {
        qCWarning(lcFendrelPlatform, "JWZRBSupport: %s", qUtf8Printable(error));
        return {};
    }
    return dir + u'/' + service;
}

QString JWZRBSupport::programFor(const QString &service)
{
    QString dir = qEnvironmentVariable("FENDREL_SERVICES_DIR");
    // An unset variable and an empty one read the same, so both lead to the installed folder.
    if (dir.isEmpty())
        dir = QStringLiteral(FENDREL_SERVICES_INSTALL_DIR);
    return dir + u'/' + service;
}

QByteArray JWZRBSupport::frame(const QVariantMap &message)
{
    const QByteArray body = QJsonDocument(QJsonObject::fromVariantMap(message)).toJson(QJsonDocument::Compact);
    // An empty message has the body "{}", so the frame is 00 00 00 02 and those two bytes, six in
    // all.
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    return out + body;
}

bool JWZRBSupport::readMessage(QLocalSocket &socket, QVariantMap *outMessage, int timeoutMs)
{
    // One deadline covers both the length and the body, so a slow sender does not get a new
    // time-out for each part.
    QDeadlineTimer deadline(timeoutMs);
    auto fill = [&](qint64 n) {
        while (socket.bytesAvailable() < n) {
            // Bytes that arrived before the peer closed are still buffered and count, so a closed
            // connection fails only when they are too few.
            if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() < n)
                return false;
            // Time may run out between the two calls, so the wait is kept at 1 ms or more. After a
            // failed wait the buffer is counted once more.
            if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                return socket.bytesAvailable() >= n;
        }
        return true;
    };
    if (!fill(4))
        return false;
    const QByteArray head = socket.read(4);
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    // The limit is checked before waiting for the body, so an oversized frame is refused on its
    // length alone: 4194304 passes, 4194305 does not.
    if (length > kJWZRBMaxMessage || !fill(length))
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(socket.read(length), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    // With a null outMessage the frame is still read and checked, and its content dropped.
    if (outMessage)
        *outMessage = doc.object().toVariantMap();
    return true;
}

bool JWZRBSupport::peerIsSameUser(const QLocalSocket &socket)
{
    struct ucred cred{};
    socklen_t len = sizeof cred;
    const int fd = int(socket.socketDescriptor());
    // When the peer's identity cannot be learned, it counts as another user.
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == geteuid();
}

bool JWZRBSupport::connectTo(QLocalSocket &socket, int timeoutMs)
{
    const QString path = socketPathFor(m_service);
    if (path.isEmpty())
        return false;
    socket.connectToServer(path);
    // The first try gets at most 2 seconds: a time-out of 10000 is cut to 2000, one of 500 stays.
    if (socket.waitForConnected(qMin(timeoutMs, 2000)))
        return true;
    // Nobody listens: start the service and give it a moment to open its socket.
    const QString program = programFor(m_service);
    const QFileInfo fi(program);
    if (!fi.isFile() || !fi.isExecutable()) {
        qCWarning(lcFendrelPlatform, "%s: no program for %s at %s", __func__, qUtf8Printable(m_service), qUtf8Printable(program));
        return false;
    }
    // Success means only that the process was started; its socket may not be open yet, hence the
    // retries below.
    if (!QProcess::startDetached(program, {})) {
        qCWarning(lcFendrelPlatform, "%s: cannot start %s", __func__, qUtf8Printable(program));
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Clears the failed attempt so that the same socket can connect again.
        socket.abort();
        socket.connectToServer(path);
        if (socket.waitForConnected(200))
            return true;
        // A refused connection returns at once, so without this pause the loop would spin until
        // the deadline.
        QThread::msleep(50);
    }
    return false;
}

JWStatus JWZRBSupport::sendCommandSync(int command, const QVariantMap &args, const Reply &reply, int timeoutMs,
                                       const std::function<bool()> &stillNeeded)
{
    QLocalSocket socket;
    if (!connectTo(socket, timeoutMs)) {
        qCWarning(lcFendrelPlatform, "%s: %s cannot be reached", __func__, qUtf8Printable(m_service));
        return kJWServerErr;
    }
    // A socket left in our folder by somebody else is not our service.
    if (!peerIsSameUser(socket)) {
        qCWarning(lcFendrelPlatform, "%s: %s runs as another user; not talking to it", __func__, qUtf8Printable(m_service));
        return kJWServerErr;
    }
    const QByteArray out = frame({{QStringLiteral("command"), command}, {QStringLiteral("args"), args}});
    // The 4 length bytes do not count towards the limit, which matches the check in readMessage.
    if (out.size() - 4 > kJWZRBMaxMessage || socket.write(out) != out.size() || !socket.waitForBytesWritten(timeoutMs)) {
        qCWarning(lcFendrelPlatform, "%s: cannot send command %d to %s", __func__, command, qUtf8Printable(m_service));
        return kJWServerErr;
    }
    QVariantMap answer;
    // Nothing of the answer read yet: a caller that still needs it may wait on.
    while (stillNeeded && socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs)) {
        if (socket.bytesAvailable() > 0)
            break;
        // stillNeeded is asked after each time-out that brought nothing, so with 10000 first after
        // about 10 seconds, then after 20.
        if (socket.state() != QLocalSocket::ConnectedState || !stillNeeded()) {
            qCWarning(lcFendrelPlatform, "%s: %s did not answer command %d", __func__, qUtf8Printable(m_service), command);
            return kJWServerErr;
        }
    }
    // Without stillNeeded the loop above is skipped and this is the only wait. An answer lacking
    // "status" is treated like none, and reply is not called.
    if (!readMessage(socket, &answer, timeoutMs) || !answer.contains(QStringLiteral("status"))) {
        qCWarning(lcFendrelPlatform, "%s: %s did not answer command %d", __func__, qUtf8Printable(m_service), command);
        return kJWServerErr;
    }
    // Runs on the calling thread before this function returns, also when the status reports an
    // error.
    if (reply)
        reply(answer);
    return JWStatus(answer.value(QStringLiteral("status")).toInt());
}
