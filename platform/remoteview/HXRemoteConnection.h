// One end of a remote-view connection over a local socket: calls carrying a message, each
// answered exactly once by a reply (a message or none), plus the greeting each end sends first.
// Frames are checked as they arrive (HXRemoteMessage.h); the first bad frame ends the connection,
// logged, and is reported through protocolError before closed.
#pragma once

#include <QHash>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

#include "HXRemoteMessage.h"

class HXRemoteConnection : public QObject {
    Q_OBJECT
public:
    // The reply of one call: the message, or an empty map for none; replied is false when the
    // peer answered with none.
    using ReplyHandler = std::function<void(const QVariantMap &reply, bool replied)>;
    // Answers one call; must be called exactly once (later calls are ignored).
    using Replier = std::function<void(const QVariantMap *reply)>;
    using CallHandler = std::function<void(const QVariantMap &message, const Replier &reply)>;

    explicit HXRemoteConnection(QLocalSocket *socket, QObject *parent = nullptr);
    ~HXRemoteConnection() override;

    void setCallHandler(CallHandler handler) { m_callHandler = std::move(handler); }
    // false when the message cannot be encoded or the socket takes no more data.
    bool call(const QVariantMap &message, ReplyHandler reply = {});
    bool sendGreeting(const QVariantMap &greeting);
    bool isOpen() const;
    void close();
    QLocalSocket *socket() const { return m_socket; }

signals:
    void greetingReceived(const QVariantMap &greeting);
    void protocolError(const QString &error);
    void closed();

private:
    void readFrames();
    void handleFrame(const QVariantMap &frame);
    bool write(const QVariantMap &frame);
    void fail(const QString &error);

    QPointer<QLocalSocket> m_socket;
    HXRemoteFrameReader m_reader;
    CallHandler m_callHandler;
    QHash<qint64, ReplyHandler> m_pending;
    qint64 m_nextSerial = 1;
    bool m_closed = false;
};
