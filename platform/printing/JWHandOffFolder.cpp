/*
 * Deletes temporary folders holding a file handed to another program, once that program has ended
 * or a grace period has passed since the file was last opened. Each folder gets a self-deleting
 * watch on the main thread, whose notifier leads to its removal, directly for a process and
 * through a timer for a viewer. The watch needs a running event loop; folders still waiting when
 * the process ends are left to the clean-up by age.
 */
#include "JWHandOffFolder.h"
#include "hx/HXLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Atomic because it may be set from another thread than the one that reads it. It is read at each
// event, so a new value does not alter a timer already running.
std::atomic<int> g_viewerGraceMs{60000};
constexpr qint64 kOldAfterSeconds = 3600;

// One folder waiting for its reader; deletes itself with the folder. Lives on the main thread,
// where its notifier and timer are served.
class HandOffWatch : public QObject {
public:
    HandOffWatch(const QString &folder, const QString &file, qint64 pid) : m_folder(folder)
    {
        if (pid > 0) {
            // A descriptor of the process that becomes readable when it ends.
            m_fd = int(syscall(SYS_pidfd_open, pid_t(pid), 0));
            if (m_fd < 0) {
                finish(); // already gone
                return;
            }
        } else {
            m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (m_fd < 0 || inotify_add_watch(m_fd, QFile::encodeName(file).constData(), IN_OPEN | IN_DELETE_SELF) < 0) {
                qCWarning(lcFendrelPlatform, "cannot watch %s for its viewer; it goes at the next start",
                          qUtf8Printable(file));
                deleteLater();
                return;
            }
            m_timer.setSingleShot(true);
            connect(&m_timer, &QTimer::timeout, this, &HandOffWatch::finish);
        }
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this, pid] {
            if (pid > 0)
                return finish();
            char events[4096];
            // The queue must be emptied, or the descriptor stays readable and the notifier keeps
            // firing. The loop ends because the descriptor is non-blocking.
            while (read(m_fd, events, sizeof events) > 0) {
            }
            // Starting a running timer restarts it: with 60000 ms, openings at 0 s and 20 s remove
            // the folder at 80 s.
            m_timer.start(g_viewerGraceMs.load());
        });
    }
    ~HandOffWatch() override
    {
        if (m_fd >= 0)
            close(m_fd);
    }

private:
    void finish()
    {
        // The descriptor of an ended process stays readable, so the notifier could fire again
        // before the deferred deletion. It is still null when the constructor calls this.
        if (m_notifier)
            m_notifier->setEnabled(false);
        QDir(m_folder).removeRecursively();
        deleteLater();
    }

    QString m_folder;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_timer;
};

} // namespace

void JWRemoveHandOffFolderWhenRead(const QString &folder, const QString &file, qint64 readerPid)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return; // no event loop to wait in: the next start removes it
    auto start = [folder, file, readerPid] { new HandOffWatch(folder, file, readerPid); };
    if (QThread::currentThread() == app->thread())
        start();
    else
        QMetaObject::invokeMethod(app, start, Qt::QueuedConnection);
}

void JWRemoveOldHandOffFolders()
{
    {
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kOldAfterSeconds);
        const QFileInfoList folders = QDir(QDir::tempPath())
                                          .entryInfoList({QLatin1String(kJWHandOffFolderPrefix) + u'*'},
                                                         QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo &fi : folders) {
            // Only this user's own folders, never through a link someone else placed there.
            if (fi.isSymLink() || fi.ownerId() != getuid())
                continue;
            // Writing to an existing file does not touch the folder's own time, so the files count
            // too: a folder two hours old with a file written ten minutes ago stays.
            QDateTime newest = fi.lastModified();
            for (const QFileInfo &f : QDir(fi.filePath()).entryInfoList(QDir::Files | QDir::Hidden))
                newest = std::max(newest, f.lastModified());
            if (newest < before)
                QDir(fi.filePath()).removeRecursively();
        }
    }
}

void JWSetHandOffViewerGracePeriod(int milliseconds)
{
    g_viewerGraceMs = milliseconds;
}
