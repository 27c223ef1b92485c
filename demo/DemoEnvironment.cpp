#include "DemoEnvironment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QString>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QtMessageHandler s_next = nullptr;

void demoMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt's offscreen platform (the demo's without a display) has no window manager to hand a
    // window's size limits to, and says so whenever a top-level window's layout sets its minimum
    // size, as every dialog's does when shown: nothing is wrong with the window.
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support propagateSizeHints()") &&
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    s_next(type, context, message);
}
} // namespace

void DemoSetUpLogging()
{
    // QT_LOGGING_RULES and QT_LOGGING_CONF are applied after these rules: they turn categories on.
    QLoggingCategory::setFilterRules(QStringLiteral("fendrel.*.debug=false\nfendrel.*.info=false\nfendrel.*.warning=false"));
    s_next = qInstallMessageHandler(demoMessageHandler);
}

void DemoProvideRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty() || user.contains(QLatin1Char('/')))
        user = QString::number(getuid());
    const QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") + user);
    if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat st;
    if (lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", folder);
}
