// The remote pane service: started by the print panel with the socket to reach it on and the
// plug-in folders it may load bundles from; it ends when the panel goes.
#include "RemotePDEServiceViewController.h"

#include "extensions/JWRemotePDEProtocol.h"
#include "platform/remoteview/HXRemoteViewService.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The panels' widgets are never on a screen of their own: the host mirrors them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString socketPath;
    QStringList folders;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--connect"))
            socketPath = args[i + 1];
        else if (args[i] == QLatin1String("--plugin-folder"))
            folders.append(args[i + 1]);
    }
    if (socketPath.isEmpty())
        return 2;
    HXRemoteViewService service(RemotePDEServiceInterface(), JWRemotePDEProtocol::ServiceViewControllerClassName,
                                RemotePDEHostInterface());
    RemotePDEServiceViewController controller(&service, folders);
    QObject::connect(&service, &HXRemoteViewService::hostGone, &app, [] { QCoreApplication::exit(0); });
    if (!service.connectToHost(socketPath))
        return 1;
    service.connection()->setCallHandler([&controller](const QVariantMap &message, const HXRemoteConnection::Replier &reply) {
        controller.hostToRemoteServiceMessage(message, reply);
    });
    return app.exec();
}
