// Readable JSON stores under the XDG folders, shared by preferences, presets, custom papers, the
// account printer list and workflow items. Writes are atomic (QSaveFile) under a lock (QLockFile)
// as read-modify-write, so two processes writing at once lose nothing and a crash mid-write leaves
// the previous file. A damaged file is logged and read as empty, and is not overwritten until a
// caller explicitly saves through update().
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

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
    // Locks, re-reads the current file, lets `edit` change the value, writes it atomically.
    // Answers false when the lock or the write fails; the old file then stays as it was.
    static bool update(const QString &path, const std::function<void(QVariant &value)> &edit);
};
