#include "JWWorkflowItemsSnapshot.h"

#include "platform/hx/HXLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>

namespace {
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity &) const = default;
};

bool identityOf(const QString &path, Identity *out)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *out = {st.st_dev, st.st_ino};
    return true;
}

// Where an item with that identity is now among the entries of folder (hidden ones included:
// the agent steps renamed items aside under hidden names); empty when none.
QString findIn(const QString &folder, const Identity &id)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        Identity other;
        if (identityOf(dir.filePath(name), &other) && other == id)
            return dir.filePath(name);
    }
    return {};
}

QString trashFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}
} // namespace

JWWorkflowItemsSnapshot JWWorkflowItemsSnapshot::take(const QString &folder)
{
    JWWorkflowItemsSnapshot snapshot;
    snapshot.m_folder = QFileInfo(folder).absoluteFilePath();
    const QDir dir(snapshot.m_folder);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        Identity id;
        if (!identityOf(fi.absoluteFilePath(), &id))
            continue;
        snapshot.m_entries.append({fi.fileName(), id.device, id.inode, fi.isSymLink() ? fi.symLinkTarget() : QString()});
    }
    return snapshot;
}

bool JWWorkflowItemsSnapshot::restore() const
{
    if (m_folder.isEmpty())
        return true;
    bool ok = true;
    auto failed = [&ok](const QString &what) {
        qCWarning(lcFendrelPDF, "JWWorkflowItemsSnapshot::restore: %s", qUtf8Printable(what));
        ok = false;
    };
    QDir dir(m_folder);
    dir.mkpath(QStringLiteral("."));
    QList<Identity> known;
    // Every item first steps aside to a hidden name of its own, so that two items that traded
    // names can trade back; then each takes its old name.
    QList<QPair<QString, const Entry *>> aside;
    QList<const Entry *> removedLinks; // links are removed, not trashed: they are made again
    for (const Entry &e : m_entries) {
        const Identity id{e.device, e.inode};
        known.append(id);
        QString now = findIn(m_folder, id);
        QString trashInfo;
        if (now.isEmpty() && !e.linkTarget.isEmpty()) {
            removedLinks.append(&e);
            continue;
        }
        if (now.isEmpty()) {
            now = findIn(trashFolder() + QStringLiteral("/files"), id);
            if (!now.isEmpty())
                trashInfo = trashFolder() + QStringLiteral("/info/") + QFileInfo(now).fileName() + QStringLiteral(".trashinfo");
        }
        if (now.isEmpty()) {
            failed(QStringLiteral("%1 is gone").arg(e.name));
            continue;
        }
        if (now == dir.filePath(e.name))
            continue;
        const QString hidden = dir.filePath(QStringLiteral(".fendrel-restore-%1").arg(aside.size()));
        if (!QFile::rename(now, hidden)) {
            failed(QStringLiteral("cannot take back %1").arg(e.name));
            continue;
        }
        if (!trashInfo.isEmpty())
            QFile::remove(trashInfo);
        aside.append({hidden, &e});
    }
    // What the save added (links to items elsewhere) goes; a link the save removed comes back.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        Identity id;
        if (fi.isSymLink() && identityOf(fi.absoluteFilePath(), &id) && !known.contains(id))
            QFile::remove(fi.absoluteFilePath());
    }
    for (const auto &[hidden, e] : aside)
        if (QFileInfo::exists(dir.filePath(e->name)) || !QFile::rename(hidden, dir.filePath(e->name)))
            failed(QStringLiteral("cannot give %1 its name back").arg(e->name));
    for (const Entry *e : removedLinks)
        if (!QFile::link(e->linkTarget, dir.filePath(e->name)))
            failed(QStringLiteral("cannot remake the link %1").arg(e->name));
    return ok;
}
