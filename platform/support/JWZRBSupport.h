// The panel's side of the printing system's helper services: one command with a dictionary of
// arguments, answered with a status, over a local socket of the user's own runtime folder.
//
// Wire format, both ways: a 4-byte big-endian length, then that many bytes of compact JSON
// (at most kJWZRBMaxMessage). Request {"command": n, "args": {...}}, reply {"status": n,
// "message": "..."}. Each side checks that the other runs as the same user (SO_PEERCRED) and
// drops the connection otherwise.
#pragma once

#include "platform/printing/JWBase.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class QLocalSocket;

inline constexpr qint64 kJWZRBMaxMessage = 4 * 1024 * 1024;

// The helper service that stores the user's PDF workflow items, and its command for that.
extern const QString kJWFendrelToolAgentService; // "com.zelto.fendreltool.agent"
inline constexpr int kJWZRBSaveWorkflowItemsCommand = 18;

class JWZRBSupport {
public:
    using Reply = std::function<void(const QVariantMap &reply)>;

    // zrbSupportFor:delegate: the connection maker for that service (no delegate is taken).
    static std::shared_ptr<JWZRBSupport> zrbSupportFor(const QString &service);

    // The socket of a service: $XDG_RUNTIME_DIR/fendrel/<service> (the runtime folder Qt
    // reports when the variable is unset). The folder is made private to the user.
    static QString socketPathFor(const QString &service);
    // The program that serves it: <dir>/<service>, dir being
    // $FENDREL_SERVICES_DIR when set, else the installed services folder.
    static QString programFor(const QString &service);

    // Sends the command and waits (at most timeoutMs) for the status. Starts the service when
    // nobody listens. kJWServerErr when it cannot be reached, refuses the peer or does not
    // answer; otherwise the status it answered. reply, when given, gets the whole answer.
    // With stillNeeded, a command sent but unanswered at the time-out is waited for further, a
    // time-out at a time, for as long as stillNeeded says so and the service keeps the connection:
    // for a caller that must learn what became of it (to report it truly, or to undo it).
    JWStatus sendCommandSync(int command, const QVariantMap &args, const Reply &reply = {}, int timeoutMs = 10000,
                             const std::function<bool()> &stillNeeded = {});

    QString service() const { return m_service; }

    // Framing, shared with the services.
    static QByteArray frame(const QVariantMap &message);
    // Reads one whole message from the socket, waiting at most timeoutMs; false on time-out,
    // a broken frame or an oversized one.
    static bool readMessage(QLocalSocket &socket, QVariantMap *outMessage, int timeoutMs);
    // Whether the process at the other end of a connected local socket runs as this user.
    static bool peerIsSameUser(const QLocalSocket &socket);

private:
    explicit JWZRBSupport(QString service) : m_service(std::move(service)) {}
    bool connectTo(QLocalSocket &socket, int timeoutMs);
    QString m_service;
};
