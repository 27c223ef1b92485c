/*
 * Turns the bytes of a local socket into calls, replies and greetings, and back. Outgoing maps go
 * through write(), which encodes them; incoming bytes go from readFrames to the frame reader and
 * then, frame by frame, to handleFrame. A call's serial ties its reply to the handler stored in
 * m_pending. m_closed is set before closed is emitted, and both the socket's own disconnect and
 * close() test it first, so the signal is not repeated.
 */
#include "HXRemoteConnection.h"

#include "HXRemoteViewLog.h"

#include <memory>

Q_LOGGING_CATEGORY(lcRemoteView, "fendrel.remoteview")

namespace {
// The keys and type names of the wire format, which both ends must share: a first call travels as
// {"t": "call", "n": 1, "m": {...}}.
const QString kType = QStringLiteral("t");
const QString kSerial = QStringLiteral("n");
const QString kMessage = QStringLiteral("m");
const QString kReply = QStringLiteral("r");
const QString kCall = QStringLiteral("call");
const QString kReplyType = QStringLiteral("reply");
const QString kGreeting = QStringLiteral("hello");
} // namespace

HXRemoteConnection::HXRemoteConnection(QLocalSocket *socket, QObject *parent)
    : QObject(parent), m_socket(socket)
{
    socket->setParent(this);
    connect(socket, &QLocalSocket::readyRead, this, &HXRemoteConnection::readFrames);
    connect(socket, &QLocalSocket::disconnected, this, [this] {
        if (!m_closed) {
            m_closed = true;
            emit closed();
        }
    });
    // Data that came before the connect above raised its readyRead unseen. Reading it from the
    // event loop lets the creator set its call handler and signals first.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HXRemoteConnection::readFrames, Qt::QueuedConnection);
}

HXRemoteConnection::~HXRemoteConnection()
{
    // The socket is a child and outlives this body; cutting its signals keeps its teardown from
    // calling back into a half-destroyed connection.
    m_closed = true;
    if (m_socket)
        m_socket->disconnect(this);
}

bool HXRemoteConnection::isOpen() const
{
    return !m_closed && m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

void HXRemoteConnection::close()
{
    if (m_socket)
        m_socket->abort();
    // abort() can emit disconnected on the way, in which case the lambda in the constructor has
    // already reported the close.
    if (!m_closed) {
        m_closed = true;
        emit closed();
    }
}

bool HXRemoteConnection::write(const QVariantMap &frame)
{
    if (!isOpen())
        return false;
    const QByteArray bytes = HXRemoteEncodeMessage(frame);
    if (bytes.isEmpty()) {
        qCWarning(lcRemoteView) << "A message that cannot be sent (unencodable or too large) was dropped";
        return false;
    }
    // True means the socket has taken the bytes, not that the peer has read them.
    return m_socket->write(bytes) == bytes.size();
}

bool HXRemoteConnection::call(const QVariantMap &message, ReplyHandler reply)
{
    const qint64 serial = m_nextSerial++;
    if (!write({{kType, kCall}, {kSerial, serial}, {kMessage, message}}))
        return false;
    // Stored only after the write succeeded, so a call that returned false never runs its handler.
    // Its serial is used up all the same.
    if (reply)
        m_pending.insert(serial, std::move(reply));
    return true;
}

bool HXRemoteConnection::sendGreeting(const QVariantMap &greeting)
{
    return write({{kType, kGreeting}, {kMessage, greeting}});
}

void HXRemoteConnection::fail(const QString &error)
{
    qCWarning(lcRemoteView).noquote() << "Rejected a message from the remote peer:" << error;
    // Handlers still waiting are dropped without being called; their owners learn of the end
    // through the signals.
    m_pending.clear();
    emit protocolError(error);
    close();
}

void HXRemoteConnection::readFrames()
{
    if (!m_socket)
        return;
    m_reader.append(m_socket->readAll());
    QPointer<HXRemoteConnection> alive(this);
    // One read may hold several frames, and handling one may close or delete this object, so both
    // are tested before the next.
    while (alive && !m_closed) {
        QVariantMap frame;
        QString error;
        const auto result = m_reader.next(&frame, &error);
        if (result == HXRemoteFrameReader::NeedMore)
            return;
        if (result == HXRemoteFrameReader::Error) {
            fail(error);
            return;
        }
        handleFrame(frame);
    }
}

void HXRemoteConnection::handleFrame(const QVariantMap &frame)
{
    const QString type = frame.value(kType).toString();
    const QVariant serialValue = frame.value(kSerial);
    // The decoder yields LongLong for a CBOR integer, so a serial sent as the text "7" is refused
    // here although toLongLong would convert it.
    const bool hasSerial = serialValue.metaType().id() == QMetaType::LongLong;
    const qint64 serial = serialValue.toLongLong();
    if (type == kGreeting) {
        emit greetingReceived(frame.value(kMessage).toMap());
    } else if (type == kCall && hasSerial && frame.value(kMessage).metaType().id() == QMetaType::QVariantMap) {
        // Each call is answered exactly once, even by a handler that forgets or answers twice.
        auto answered = std::make_shared<bool>(false);
        QPointer<HXRemoteConnection> self(this);
        // The flag is shared because a Replier can be copied. A null reply leaves out "r" and
        // arrives as replied false, while an empty map is sent and arrives as replied true.
        Replier replier = [self, serial, answered](const QVariantMap *reply) {
            if (*answered)
                return;
            *answered = true;
            if (!self)
                return;
            QVariantMap out{{kType, kReplyType}, {kSerial, serial}};
            if (reply)
                out.insert(kReply, *reply);
            self->write(out);
        };
        if (m_callHandler)
            m_callHandler(frame.value(kMessage).toMap(), replier);
        else
            replier(nullptr);
    } else if (type == kReplyType && hasSerial) {
        const QVariant reply = frame.value(kReply);
        if (reply.isValid() && reply.metaType().id() != QMetaType::QVariantMap) {
            fail(QStringLiteral("a reply that is not a map"));
            return;
        }
        // A reply nobody waits for (late, or never asked) changes nothing.
        ReplyHandler handler = m_pending.take(serial);
        // The entry was taken out before the handler runs, so a second reply with the same serial
        // finds an empty handler.
        if (handler)
            handler(reply.toMap(), reply.isValid());
    } else {
        fail(QStringLiteral("a frame of unknown form (type \"%1\")").arg(type));
    }
}
