// The service's end of a remote view: connects to the socket the host named on the command line,
// greets with the interface it implements and checks the host's greeting. The program ends when
// the host goes.
#pragma once

#include "HXRemoteConnection.h"
#include "HXRemoteViewController.h"

#include <optional>

class HXRemoteViewService : public QObject {
    Q_OBJECT
public:
    HXRemoteViewService(HXZRBInterface exported, QString className, HXZRBInterface expectedHost);
    // Connects to socketPath; false when it cannot (the host is gone or the path is no socket).
    bool connectToHost(const QString &socketPath);
    HXRemoteConnection *connection() const { return m_connection; }
    bool hostAccepted() const { return m_hostAccepted; }
    // Sends one message to the host and waits up to 5 seconds for its reply, turning the event
    // loop; none without reply.
    std::optional<QVariantMap> sendAndWait(const QVariantMap &message);

signals:
    void hostGone();

private:
    HXZRBInterface m_exported;
    QString m_className;
    HXZRBInterface m_expectedHost;
    HXRemoteConnection *m_connection = nullptr;
    bool m_hostAccepted = false;
};
