// Shared files behind an in-memory view and one writer thread per process; the lock file is
// QLockFile's, so any process that locks the file the same way takes turns with this one.
#include "HXFileStore.h"

#include "HXLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Waiters look again this often; a short fixed wait (not a growing one) lets writers take turns.
constexpr int kRetryMinMs = 2;
constexpr int kRetryMaxMs = 4;
// After a write, this store leaves the lock alone a little, so a peer that waits gets its turn.
constexpr int kTurnMs = 5;
// A live QLockFile holder takes its native lock microseconds after making the file.
constexpr qint64 kFreshLockMs = 100;
// A write that fails for another reason than the lock (a full disk, a folder not writable) stays
// pending and is tried again, first this soon, then each time twice as late up to the longest
// wait: space may be freed at any time, and a change that waits costs nothing.
constexpr int kWriteRetryMs = 200;
constexpr int kWriteRetryMaxMs = 15000;
// At exit, pending changes get this long to land.
constexpr int kExitFlushMs = 3000;

struct FileSignature {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileSignature &) const = default;
};

FileSignature signatureOf(const QString &path)
{
    FileSignature s;
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

bool processIsGone(qint64 pid)
{
    return pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

// Removes the lock file when its holder died: nobody holds its native lock, it is not brand new,
// and it names no process that still runs (an empty file names none). Answers whether it went.
bool breakAbandonedLock(const QString &lockPath)
{
    const QByteArray native = QFile::encodeName(lockPath);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return false;
    const qint64 mtimeMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    if (QDateTime::currentMSecsSinceEpoch() - mtimeMs < kFreshLockMs)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false; // a live holder
    QByteArray content(512, '\0');
    const ssize_t got = ::read(fd, content.data(), content.size());
    content.resize(got > 0 ? got : 0);
    const QList<QByteArray> lines = content.split('\n');
    const qint64 pid = lines.value(0).trimmed().toLongLong();
    const QByteArray host = lines.value(2).trimmed();
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toUtf8())
        return false; // another machine's process: its pid means nothing here
    if (!processIsGone(pid))
        return false;
    struct stat again{};
    if (::stat(native.constData(), &again) != 0)
        return true;
    if (again.st_ino != st.st_ino || again.st_dev != st.st_dev || again.st_mtim.tv_sec != st.st_mtim.tv_sec
        || again.st_mtim.tv_nsec != st.st_mtim.tv_nsec)
        return false; // someone else broke it and locked anew
    if (pid > 0)
        qCWarning(lcFendrelPlatform, "%s: breaking the lock %s left by process %lld, which no longer runs", HX_METHOD,
                  qPrintable(lockPath), pid);
    else
        qCWarning(lcFendrelPlatform, "%s: breaking the lock %s, left empty by a writer that died", HX_METHOD,
                  qPrintable(lockPath));
    return ::unlink(native.constData()) == 0 || errno == ENOENT;
}

QString temporaryPath(const QString &path)
{
    return path + QStringLiteral(".tmp.") + QString::number(::getpid());
}

QString errnoText(int error)
{
    return error ? QString::fromLocal8Bit(::strerror(error)) : QStringLiteral("unknown error");
}

// Makes the temporary file afresh: never a file or link found at its name, which may point
// anywhere. What stands there is a dead writer's leftover (its pid was this one's) or was placed
// on purpose; either way the name itself goes, never what a link points to.
int createTemporary(const QString &temp, int *error)
{
    const QByteArray native = QFile::encodeName(temp);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        *error = errno;
        if (errno != EEXIST || ::unlink(native.constData()) != 0)
            return -1;
    }
    return -1;
}

// Removes "<file>.tmp.<pid>" files of writers that died between writing and renaming.
void removeStaleTemporaries(const QString &path)
{
    const QFileInfo fi(path);
    QDir dir = fi.absoluteDir();
    if (!dir.exists())
        return;
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(fi.fileName())
                                     + QStringLiteral("\\.tmp\\.(\\d+)$"));
    const QStringList names = dir.entryList({fi.fileName() + QStringLiteral(".tmp.*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        // This process opens each store once, before it writes it: its own pid is a leftover too.
        if (pid == ::getpid() || processIsGone(pid)) {
            qCInfo(lcFendrelPlatform, "%s: removing %s, left by a writer that died", HX_METHOD,
                   qPrintable(dir.filePath(name)));
            dir.remove(name);
        }
    }
}

} // namespace

struct HXFileStore::Private {
    QString path;
    Codec codec;
    struct Pending {
        Edit edit;
        Completion done;
        bool toldRefused = false; // its caller heard that a write was refused
    };
    // All below under the writer's mutex.
    std::deque<Pending> pending;
    FileSignature signature;
    bool cached = false;
    QVariant fileValue;
    bool fileDamaged = false;
    bool viewValid = false;
    QVariant view;
    int failures = 0;
    // Completions being told right now: a flush waits for them too, so that nothing they touch
    // is told after the flush answered.
    int telling = 0;
    Clock::time_point notBefore{};
};

// The process's one writer thread, and the registry of open stores.
struct HXFileStoreWriter {
    std::mutex mutex;
    std::condition_variable wake;     // work arrived, or stopping
    std::condition_variable progress; // a change landed or failed
    QHash<QString, std::weak_ptr<HXFileStore>> stores;
    std::vector<std::shared_ptr<HXFileStore>> active; // stores with pending changes
    bool stopping = false;
    std::thread thread;

    // Never destroyed: threads that outlive main may still reach a store while the process
    // exits. At exit the pending changes are written (a few seconds at most) and the thread stops.
    static HXFileStoreWriter &instance()
    {
        static HXFileStoreWriter *writer = [] {
            auto *made = new HXFileStoreWriter;
            std::atexit([] { instance().stop(); });
            return made;
        }();
        return *writer;
    }

    HXFileStoreWriter()
    {
        // Made first, so it is still there when the exit flush reports.
        (void)lcFendrelPlatform();
        thread = std::thread([this] { run(); });
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    void run();
    enum class Outcome { Written, Busy, Failed };
    Outcome writeOnce(const std::shared_ptr<HXFileStore> &store);
    void finish(HXFileStore::Private &d, size_t count, bool written, std::unique_lock<std::mutex> &lock);
    // Tells the callers of pending changes not told yet that a write was refused; they stay pending.
    void tellRefused(HXFileStore::Private &d, std::unique_lock<std::mutex> &lock);
    // Reads the file into the cache when it changed since the last look; mutex held.
    static void refresh(HXFileStore::Private &d, std::unique_lock<std::mutex> &lock);
};

void HXFileStoreWriter::refresh(HXFileStore::Private &d, std::unique_lock<std::mutex> &lock)
{
    const FileSignature now = signatureOf(d.path);
    if (d.cached && now == d.signature)
        return;
    // Read and decode without the mutex, so the writer thread never waits on this reader.
    lock.unlock();
    QVariant value;
    bool damaged = false;
    if (now.exists) {
        QFile f(d.path);
        if (!f.open(QIODevice::ReadOnly)) {
            damaged = true;
            qCWarning(lcFendrelPlatform, "%s: cannot read %s: %s", HX_METHOD, qPrintable(d.path), qPrintable(f.errorString()));
        } else {
            QString error;
            damaged = !d.codec.decode(f.readAll(), &value, &error);
        }
    }
    const FileSignature after = signatureOf(d.path);
    lock.lock();
    // The file changed while it was read (then the next look reads it again), or the writer put
    // its own newer value in the cache meanwhile: keep what is newest.
    if (d.cached && d.signature == after)
        return;
    d.cached = after == now;
    d.signature = now;
    d.viewValid = false;
    d.fileDamaged = damaged;
    d.fileValue = damaged ? QVariant() : value;
}

void HXFileStoreWriter::finish(HXFileStore::Private &d, size_t count, bool written, std::unique_lock<std::mutex> &lock)
{
    std::vector<HXFileStore::Completion> done;
    for (size_t i = 0; i < count && !d.pending.empty(); ++i) {
        if (d.pending.front().done)
            done.push_back(std::move(d.pending.front().done));
        d.pending.pop_front();
    }
    d.viewValid = false;
    ++d.telling;
    lock.unlock();
    for (const auto &f : done)
        f(written);
    lock.lock();
    --d.telling;
    progress.notify_all();
}

void HXFileStoreWriter::tellRefused(HXFileStore::Private &d, std::unique_lock<std::mutex> &lock)
{
    std::vector<HXFileStore::Completion> told;
    for (auto &p : d.pending)
        if (!p.toldRefused) {
            p.toldRefused = true;
            if (p.done)
                told.push_back(p.done);
        }
    lock.unlock();
    for (const auto &f : told)
        f(false);
    lock.lock();
}

HXFileStoreWriter::Outcome HXFileStoreWriter::writeOnce(const std::shared_ptr<HXFileStore> &store)
{
    HXFileStore::Private &d = *store->d;
    const QString lockPath = d.path + QStringLiteral(".lock");
    if (!QDir().mkpath(QFileInfo(d.path).absolutePath())) {
        qCWarning(lcFendrelPlatform, "%s: cannot make the folder of %s", HX_METHOD, qPrintable(d.path));
        return Outcome::Failed;
    }
    QLockFile lock(lockPath);
    lock.setStaleLockTime(10000);
    errno = 0;
    if (!HXFileStore::tryLockOnce(lock, lockPath)) {
        const int error = errno;
        if (lock.error() == QLockFile::LockFailedError)
            return Outcome::Busy;
        // The lock file could not be made or filled: what the system said is the real cause.
        qCWarning(lcFendrelPlatform, "%s: cannot write %s: the lock file %s cannot be made: %s", HX_METHOD,
                  qPrintable(d.path), qPrintable(lockPath), qPrintable(errnoText(error)));
        return Outcome::Failed;
    }

    // Under the lock nobody else writes: this is the file as it is.
    QVariant value;
    QFile in(d.path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) {
            qCWarning(lcFendrelPlatform, "%s: cannot read %s: %s", HX_METHOD, qPrintable(d.path), qPrintable(in.errorString()));
            return Outcome::Failed;
        }
        QString error;
        if (!d.codec.decode(in.readAll(), &value, &error)) {
            value = QVariant();
            // The save replaces the damaged file; keep its bytes beside it for whoever wants them.
            const QString aside = d.path + QStringLiteral(".damaged");
            QFile::remove(aside);
            QFile::copy(d.path, aside);
        }
        in.close();
    }
    // The edits run under the mutex, where they are kept: what they hold (implicitly shared
    // values of the callers) is never touched by two threads without it, and the writer copies
    // none of them. They are quick; the file work around them runs without the mutex.
    size_t count = 0;
    QByteArray bytes;
    {
        std::lock_guard guard(mutex);
        count = d.pending.size();
        for (const auto &p : d.pending)
            p.edit(value);
        bytes = d.codec.encode(value);
    }
    // What the edits put in is let go under the mutex too.
    auto dropValue = [this, &value] {
        std::lock_guard guard(mutex);
        value = QVariant();
    };

    const QString temp = temporaryPath(d.path);
    int error = 0;
    const int fd = createTemporary(temp, &error);
    bool ok = fd >= 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += n;
        else
            error = n < 0 ? errno : ENOSPC;
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // The rename runs without the mutex (a busy disk may hold it up): a reader that sees the new
    // file before the changes are marked written applies them once more, which edits allow.
    if (ok && ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(d.path).constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        if (fd >= 0)
            QFile::remove(temp);
        qCWarning(lcFendrelPlatform, "%s: cannot write %s: %s", HX_METHOD, qPrintable(d.path), qPrintable(errnoText(error)));
        dropValue();
        return Outcome::Failed;
    }
    const FileSignature written = signatureOf(d.path);
    std::unique_lock guard(mutex);
    d.cached = true;
    d.signature = written;
    d.fileValue = std::move(value);
    d.fileDamaged = false;
    d.failures = 0;
    lock.unlock();
    finish(d, count, true, guard);
    return Outcome::Written;
}

void HXFileStoreWriter::run()
{
    std::unique_lock lock(mutex);
    Clock::time_point exitBy{};
    for (;;) {
        if (stopping && exitBy == Clock::time_point{})
            exitBy = Clock::now() + std::chrono::milliseconds(kExitFlushMs);
        std::erase_if(active, [](const auto &s) { return s->d->pending.empty() && s->d->telling == 0; });
        if (stopping && (active.empty() || Clock::now() >= exitBy))
            break;
        const auto now = Clock::now();
        std::vector<std::shared_ptr<HXFileStore>> ready;
        Clock::time_point next = Clock::time_point::max();
        for (const auto &s : active) {
            if (s->d->notBefore <= now)
                ready.push_back(s);
            else
                next = std::min(next, s->d->notBefore);
        }
        if (ready.empty()) {
            if (stopping)
                next = std::min(next, exitBy);
            if (next == Clock::time_point::max())
                wake.wait(lock);
            else
                wake.wait_until(lock, next);
            continue;
        }
        lock.unlock();
        for (const auto &s : ready) {
            const Outcome outcome = writeOnce(s);
            lock.lock();
            HXFileStore::Private &d = *s->d;
            const auto after = Clock::now();
            switch (outcome) {
            case Outcome::Written:
                d.notBefore = after + std::chrono::milliseconds(kTurnMs);
                break;
            case Outcome::Busy:
                d.notBefore = after + std::chrono::milliseconds(QRandomGenerator::global()->bounded(kRetryMinMs, kRetryMaxMs + 1));
                break;
            case Outcome::Failed: {
                const int shift = std::min(d.failures++, 16);
                d.notBefore = after + std::chrono::milliseconds(std::min<qint64>(qint64(kWriteRetryMs) << shift, kWriteRetryMaxMs));
                if (d.failures == 1)
                    qCCritical(lcFendrelPlatform, "%s: %zu changes of %s are not written yet; they are tried again until they are",
                               HX_METHOD, d.pending.size(), qPrintable(d.path));
                tellRefused(d, lock);
                break;
            }
            }
            lock.unlock();
        }
        lock.lock();
    }
    // Whatever is left could not be written before the process ends.
    const auto left = active;
    for (const auto &s : left) {
        HXFileStore::Private &d = *s->d;
        if (d.pending.empty())
            continue;
        // Those told of a refusal already know; the others hear it now, finally.
        for (auto &p : d.pending)
            if (p.toldRefused)
                p.done = nullptr;
        qCCritical(lcFendrelPlatform, "%s: %zu changes of %s could not be written before exit and are lost", HX_METHOD,
                   d.pending.size(), qPrintable(d.path));
        finish(d, d.pending.size(), false, lock);
    }
    active.clear();
}

HXFileStore::HXFileStore(const QString &path, const Codec &codec) : d(std::make_unique<Private>())
{
    // The writer thread reads the path for the store's life: it gets characters of its own,
    // shared with no caller's string.
    d->path = QString(path.constData(), path.size());
    d->codec = codec;
}

HXFileStore::~HXFileStore() = default;

std::shared_ptr<HXFileStore> HXFileStore::open(const QString &path, const Codec &codec)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    HXFileStoreWriter &w = HXFileStoreWriter::instance();
    std::lock_guard lock(w.mutex);
    if (auto existing = w.stores.value(absolute).lock())
        return existing;
    std::shared_ptr<HXFileStore> store(new HXFileStore(absolute, codec));
    removeStaleTemporaries(absolute);
    w.stores.insert(absolute, store);
    return store;
}

QString HXFileStore::path() const
{
    return d->path;
}

QVariant HXFileStore::value(bool *damaged)
{
    HXFileStoreWriter &w = HXFileStoreWriter::instance();
    std::unique_lock lock(w.mutex);
    HXFileStoreWriter::refresh(*d, lock);
    if (!d->viewValid) {
        d->view = d->fileValue;
        for (const auto &p : d->pending)
            p.edit(d->view);
        d->viewValid = true;
    }
    if (damaged)
        *damaged = d->fileDamaged && d->pending.empty();
    return d->view;
}

void HXFileStore::update(Edit edit, Completion done)
{
    if (!edit)
        return;
    HXFileStoreWriter &w = HXFileStoreWriter::instance();
    {
        std::lock_guard lock(w.mutex);
        if (d->viewValid)
            edit(d->view);
        d->pending.push_back({std::move(edit), std::move(done)});
        // A change of the user's is a good moment to try a refused write again at once.
        d->notBefore = {};
        HXFileStore *self = this;
        if (std::none_of(w.active.begin(), w.active.end(), [self](const auto &s) { return s.get() == self; }))
            w.active.push_back(shared_from_this());
    }
    w.wake.notify_all();
}

bool HXFileStore::flush(int timeoutMs)
{
    HXFileStoreWriter &w = HXFileStoreWriter::instance();
    std::unique_lock lock(w.mutex);
    return w.progress.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this] { return d->pending.empty() && d->telling == 0; });
}

bool HXFileStore::flushAll(int timeoutMs)
{
    HXFileStoreWriter &w = HXFileStoreWriter::instance();
    std::unique_lock lock(w.mutex);
    return w.progress.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&w] {
        return std::all_of(w.active.begin(), w.active.end(),
                           [](const auto &s) { return s->d->pending.empty() && s->d->telling == 0; });
    });
}

bool HXFileStore::tryLockOnce(QLockFile &lock, const QString &lockPath)
{
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError || !breakAbandonedLock(lockPath))
        return false;
    return lock.tryLock(0);
}

QVariantMap HXFileStore::takeMap(QVariant &value)
{
    QVariantMap map = value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
    value = QVariant(); // the map is now its only holder
    return map;
}
