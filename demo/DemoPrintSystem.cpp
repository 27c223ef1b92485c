#include "DemoPrintSystem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <cstdlib>

namespace {
QString printsysScript()
{
    // Installed next to the sources; the demo runs from the build tree.
    return QStringLiteral(FENDREL_SOURCE_DIR "/tests/printsys/printsys.sh");
}
} // namespace

DemoPrintSystem::~DemoPrintSystem()
{
    if (!m_dir)
        return;
    QProcess::execute(QStringLiteral("bash"), {m_script, QStringLiteral("stop"), m_dir->path()});
}

QString DemoPrintSystem::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

bool DemoPrintSystem::startPrivate(QString *error)
{
    m_script = printsysScript();
    if (!QFile::exists(m_script)) {
        *error = QStringLiteral("the private printing system's script is missing: %1").arg(m_script);
        return false;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/fendrel-demo-XXXXXX"));
    if (!m_dir->isValid()) {
        *error = QStringLiteral("cannot make a temporary folder");
        m_dir.reset();
        return false;
    }
    QProcess start;
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start.start(QStringLiteral("bash"), {m_script, QStringLiteral("start"), m_dir->path()});
    if (!start.waitForFinished(180000) || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0) {
        *error = QStringLiteral("the private printing system did not start: %1")
                     .arg(QString::fromLocal8Bit(start.readAllStandardOutput()).trimmed());
        QProcess::execute(QStringLiteral("bash"), {m_script, QStringLiteral("stop"), m_dir->path()});
        m_dir.reset();
        return false;
    }
    // The scheduler writes what clients need (CUPS_SERVER, the private HOME for lpoptions, ...).
    QFile env(m_dir->path() + QStringLiteral("/env"));
    if (!env.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the private printing system wrote no environment file");
        return false;
    }
    QTextStream in(&env);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        QString value = line.mid(eq + 1);
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
            value = value.mid(1, value.size() - 2);
        qputenv(line.left(eq).toLocal8Bit().constData(), value.toLocal8Bit());
    }
    return true;
}
