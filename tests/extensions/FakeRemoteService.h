// A remote pane service scripted in this process, and a capture of the panel's log lines.
#pragma once

#include "LogCapture.h"

#include "extensions/JWRemotePDEProtocol.h"
#include "platform/remoteview/HXRemoteConnection.h"
#include "platform/remoteview/HXRemoteViewController.h"
#include "support/TestApp.h"

#include <QLocalSocket>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <optional>

namespace fendrel::test {
using namespace JWRemotePDEProtocol;

// A service that answers as its script says and records every host message.
struct FakeService {
    // Both are QPointers, so they turn null if the object is deleted elsewhere, and the delete in
    // the destructor then does nothing.
    QPointer<QLocalSocket> raw;
    QPointer<HXRemoteConnection> connection;
    QList<QVariantMap> received;
    // Gets each message first. True means the script has dealt with it, whether it replied or kept
    // silent; false leaves it to the default answers.
    std::function<bool(const QVariantMap &, const HXRemoteConnection::Replier &)> script;

    FakeService()
    {
        // The launcher keeps this object's address, so the service must stay where it is until its
        // destructor takes the launcher back. The call handler is installed before the greeting,
        // so a host that calls straight after being greeted finds it in place. False, after two
        // seconds without a connection, tells the host that the launch failed.
        HXRemoteViewController::setServiceLauncher([this](const HXRemoteViewControllerParameters &, const QString &path) {
            raw = new QLocalSocket;
            raw->connectToServer(path);
            if (!raw->waitForConnected(2000))
                return false;
            connection = new HXRemoteConnection(raw);
            connection->setCallHandler([this](const QVariantMap &m, const HXRemoteConnection::Replier &reply) {
                // Recorded before the script runs, so messages it swallows are listed too.
                received.append(m);
                if (script && script(m, reply))
                    return;
                if (m.value(HostMessage) == LoadPDEBundle) {
                    const QVariantMap r{{LoadedPDEs, QVariantList{QVariantMap{{PDEID, "A"}, {PDETitle, "Panel A"}},
                                                                  QVariantMap{{PDEID, "B"}, {PDETitle, "Panel B"}}}}};
                    reply(&r);
                    return;
                }
                reply(nullptr);
            });
            return connection->sendGreeting({{"Interface", "RemotePDEServiceViewController"}, {"Class", "RemotePDEServiceViewController"}});
        });
    }
    ~FakeService()
    {
        HXRemoteViewController::setServiceLauncher({});
        delete connection;
    }
    QList<QVariantMap> messagesNamed(const QString &name) const
    {
        QList<QVariantMap> out;
        for (const QVariantMap &m : received)
            if (m.value(HostMessage) == name)
                out.append(m);
        return out;
    }
    // Calls the host and waits for its answer.
    std::optional<QVariantMap> ask(const QVariantMap &message)
    {
        // Stays empty when the host reports no reply and when nothing comes within three seconds.
        std::optional<QVariantMap> result;
        bool done = false;
        connection->call(message, [&](const QVariantMap &r, bool replied) {
            if (replied)
                result = r;
            done = true;
        });
        // Host and service share this process, so events have to be processed while waiting; a
        // blocking wait would keep the answer from arriving.
        processEventsUntil([&] { return done; }, 3000);
        return result;
    }
};

// Every log line of the panel's own categories, with a look-up by text.
struct RemoteLog : LogCapture {
    // Widens the capture from the dialog extensions to every category that starts with "fendrel.".
    RemoteLog() : LogCapture("fendrel.") {}
    bool contains(const QString &text) const
    {
        return std::any_of(captured.begin(), captured.end(), [&](const QString &l) { return l.contains(text); });
    }
};

} // namespace fendrel::test
