// A file shared by processes, kept by read-modify-write under a lock file. Callers never wait on
// the lock: they read and change an in-memory view (the file as last read plus the changes not yet
// written), and one writer thread per process takes the lock, re-reads the file, applies every
// pending change in order and replaces the file atomically. Waiters poll at a short fixed interval,
// so writers of several processes take turns; the lock of a writer that died is broken at once.
// A change is kept until it is written: a write the disk refuses (full, not writable) is logged
// with the system's reason, its callers are told, and it is tried again at a growing interval until
// it lands or the process exits.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class QLockFile;

class HXFileStore : public std::enable_shared_from_this<HXFileStore> {
public:
    // How the file's bytes become a value and back. decode answers false for a damaged file.
    struct Codec {
        std::function<bool(const QByteArray &bytes, QVariant *value, QString *error)> decode;
        std::function<QByteArray(const QVariant &value)> encode;
    };
    // A change of the stored value. It runs on the writer thread, against the file as it is then,
    // and against the in-memory view, maybe more than once: it must own what it captures and give
    // the same result when applied again (set or remove an entry, add a record not yet there).
    using Edit = std::function<void(QVariant &value)>;
    // Told on the writer thread: true once the change is in the file; false when a write of it
    // was refused (it stays pending and may still be told true) or when the process exits with it
    // unwritten (told at most once false).
    using Completion = std::function<void(bool written)>;

    // The one store of this process for the file (paths are made absolute). The first caller's
    // codec is kept. Opening removes temporary files of writers that died mid-write.
    static std::shared_ptr<HXFileStore> open(const QString &path, const Codec &codec);

    ~HXFileStore();
    HXFileStore(const HXFileStore &) = delete;
    HXFileStore &operator=(const HXFileStore &) = delete;

    QString path() const;
    // The file's value with the pending changes applied; invalid when missing or damaged
    // (*damaged tells which, and is false once a pending change replaces the damaged value).
    QVariant value(bool *damaged = nullptr);
    // Queues a change; the view shows it at once, the file when the writer has had the lock.
    void update(Edit edit, Completion done = {});
    // Waits up to timeoutMs until this store's changes queued so far are written; answers whether
    // none is left pending (a refused change stays pending). Never on the main thread while others may hold the lock.
    bool flush(int timeoutMs);
    // The same for every store of the process.
    static bool flushAll(int timeoutMs);

    // The map a value holds (empty if it holds none), taken out of it so that changing the map
    // copies nothing: an edit takes the map, changes it and puts it back.
    static QVariantMap takeMap(QVariant &value);

    // One attempt at the lock, breaking it first when its holder died (the holder's native lock
    // is gone and its process is not running, or it left the file empty).
    static bool tryLockOnce(QLockFile &lock, const QString &lockPath);

    struct Private;

private:
    explicit HXFileStore(const QString &path, const Codec &codec);
    std::unique_ptr<Private> d;
    friend struct HXFileStoreWriter;
};
