// The host's end of a remote view: a service program started for this process, reached over a
// local socket in the user's runtime folder (a folder of mode 0700; the peer must be the started
// program, checked by its process and user id), a proxy through which messages reach the service
// view controller, the exported side that receives the service's messages, the view in which the
// service's panel shows, and the report of the service's end.
#pragma once

#include "HXRemoteConnection.h"
#include "HXRemoteView.h"

#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <functional>

// An inter-process interface: the protocol a side implements and its one operation.
struct HXZRBInterface {
    QString protocolName;
    QString operation;
};

struct HXRemoteViewControllerParameters {
    QString serviceViewControllerClassName;
    QString serviceBundleIdentifier;
    // Given to the service program on its command line (set by the host, never by a message).
    QStringList serviceArguments;
};

class HXRemoteViewController;

// "<runtime folder>/fendrel", made with mode 0700 when missing and checked to be this user's own
// private folder and no link; empty (with *error) when it is not. Local sockets go only there.
QString HXRemoteViewPrivateFolder(QString *error);

// The service view controller as the host reaches it.
class HXRemoteServiceProxy {
public:
    using Reply = std::function<void(const QVariantMap *reply)>;
    using ErrorHandler = std::function<void(const QString &error)>;
    // Delivers the message; reply is called once, with the answer or with none. A delivery
    // failure goes to the error handler and no reply comes.
    void hostToRemoteServiceMessage(const QVariantMap &message, Reply reply);

private:
    friend class HXRemoteViewController;
    HXRemoteViewController *m_controller = nullptr;
    ErrorHandler m_errorHandler;
};

class HXRemoteViewController : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<HXRemoteViewController *()>;
    using ConnectionHandler = std::function<void(HXRemoteViewController *controller, const QString &error)>;
    // Starts the service and answers through handler (on the main thread), with a connected view
    // controller made by factory, or with null and the reason; a service that has not connected
    // within 5 seconds is ended.
    static void requestViewController(const HXRemoteViewControllerParameters &parameters, Factory factory,
                                      ConnectionHandler handler);
    template <class Controller>
    static void requestViewController(const HXRemoteViewControllerParameters &parameters, ConnectionHandler handler)
    {
        requestViewController(parameters, [] { return new Controller; }, std::move(handler));
    }

    // Where the service programs are: $FENDREL_SERVICES_DIR, else the build tree's folder when
    // there is one, else the install folder (<libexec>/fendrel).
    static QString servicesFolder();
    // Instead of starting a program: connects something else to socketPath (tests' fake
    // services). The peer's process id is then not checked, its user id still is.
    using Launcher = std::function<bool(const HXRemoteViewControllerParameters &parameters, const QString &socketPath)>;
    static void setServiceLauncher(Launcher launcher);

    ~HXRemoteViewController() override;

    HXRemoteView *view() const { return m_view; }
    virtual HXZRBInterface serviceViewControllerInterface() const = 0;
    virtual HXZRBInterface exportedInterface() const = 0;
    // The proxy, or null when the service cannot be reached.
    virtual HXRemoteServiceProxy *serviceViewControllerProxyWithErrorHandler(HXRemoteServiceProxy::ErrorHandler handler);
    // Called once, when the service has gone (ended, killed, or cut off for a bad message).
    virtual void viewServiceDidTerminateWithError(const QString &error);
    bool serviceTerminated() const { return m_terminated; }
    // Ends the service as if it had died (killed, connection closed, the end reported once): for
    // a service that missed a deadline, which must never be waited on again.
    void endService(const QString &reason);
    qint64 servicePid() const;

protected:
    HXRemoteViewController();
    // One service message; reply must be called once.
    virtual void remoteMessage(const QVariantMap &message, const HXRemoteConnection::Replier &reply) = 0;

private:
    friend class HXRemoteServiceProxy;
    friend struct HXRemoteViewRequest;
    void attach(HXRemoteConnection *connection, QProcess *process);
    void serviceEnded(const QString &error);

    QPointer<HXRemoteView> m_view;
    HXRemoteConnection *m_connection = nullptr;
    QPointer<QProcess> m_process;
    HXRemoteServiceProxy m_proxy;
    bool m_terminated = false;
};
