// Readable JSON stores under the XDG folders, shared by preferences, presets, custom papers, the
// account printer list and workflow items. Writes are atomic (rename) under a lock (QLockFile) as
// read-modify-write on a writer thread (HXFileStore), so two processes writing at once lose nothing,
// a crash mid-write leaves the previous file, and no caller waits on the lock. A damaged file is logged and read as empty, and is not overwritten until a
// caller explicitly saves through update().
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class QObject;

// Posted on the main thread when a write of a store was refused (a full disk, a folder that
// cannot be written); userInfo "path" names the store. The change stays pending and is retried.
extern const QString kJWStoreWriteRefusedNotification; // "JWStoreWriteRefused"

class JWStore {
public:
    // $XDG_CONFIG_HOME/fendrel/<name> (e.g. "printing-preferences.json").
    static QString userConfigPath(const QString &name);
    // $XDG_DATA_HOME/fendrel/<name>.
    static QString userDataPath(const QString &name);
    // The managed (administrator) scope: $FENDREL_MANAGED_DIR or /etc/fendrel, <name>.
    static QString managedPath(const QString &name);

    // The file's top-level JSON value (object or array) as a QVariant; invalid when missing or
    // damaged (*damaged tells which).
    static QVariant read(const QString &path, bool *damaged = nullptr);
    // Queues a change: later reads in this process see it at once, and the store's writer thread
    // takes the lock, re-reads the current file, lets `edit` change the value and writes it
    // atomically. `edit` may run more than once and on another thread: it owns what it captures.
    // Nothing waits on the lock here; `done` is told on the writer thread: true once the change is
    // in the file, false when a write of it was refused (logged with the system's reason; the
    // change stays pending and is tried again until exit, so true may follow). Answers false for an
    // empty path or edit, and for a store that cannot be written at all (a folder in its place, a
    // read-only file or folder): that change is not kept.
    static bool update(const QString &path, std::function<void(QVariant &value)> edit,
                       std::function<void(bool written)> done = {});
    // Waits up to timeoutMs until every change queued so far is written or has failed (tests,
    // tools, exit); answers whether none is left. Not for the main thread of a window.
    static bool flush(int timeoutMs = 30000);
    // A completion that runs `f` on the thread of `context` (an object of the main thread), and
    // not at all once the context is gone.
    static std::function<void(bool written)> onThreadOf(QObject *context, std::function<void(bool written)> f);

    // What an edit of a stored list did, as a difference to apply to the file as it is when
    // written: the entries of `before` that `after` lacks (`gone`), and those it added (`came`,
    // each once). Answers whether there is anything to write.
    static bool listChange(const QVariantList &before, const QVariantList &after, QVariantList *gone, QVariantList *came);
};
