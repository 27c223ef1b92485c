#include "HXWorkspace.h"

#include "HXLog.h"
#include "HXNotificationCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>

const QString HXWorkspaceWillPowerOffNotification = QStringLiteral("HXWorkspaceWillPowerOffNotification");

namespace {
const char kLogindService[] = "org.freedesktop.login1";
const char kLogindPath[] = "/org/freedesktop/login1";
const char kLogindManager[] = "org.freedesktop.login1.Manager";
} // namespace

bool HXWorkspace::followSystemShutdown()
{
    static int followed = -1;
    if (followed >= 0)
        return followed == 1;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    auto *workspace = new HXWorkspace(app);
    QDBusConnection bus = QDBusConnection::systemBus();
    // The signal counts only from the login manager itself: naming its service makes the bus
    // library drop the same signal from any other sender.
    const bool ok = bus.isConnected() &&
                    bus.connect(QString::fromLatin1(kLogindService), QString::fromLatin1(kLogindPath),
                                QString::fromLatin1(kLogindManager), QStringLiteral("PrepareForShutdown"), workspace,
                                SLOT(prepareForShutdown(bool)));
    if (!ok) {
        qCDebug(lcFendrel, "%s: the system's shutdown is not followed (no system bus)", HX_METHOD);
        delete workspace;
    }
    followed = ok ? 1 : 0;
    return ok;
}

void HXWorkspace::prepareForShutdown(bool starting)
{
    // false: a shutdown that was announced has been called off; nothing to undo here.
    if (starting)
        HXNotificationCenter::defaultCenter().postNotification(HXWorkspaceWillPowerOffNotification);
}
