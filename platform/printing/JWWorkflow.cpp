#include "JWWorkflow.h"
#include "hx/HXLog.h"

#include <QCollator>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

const QString kJWWorkflowItemURLKey = QStringLiteral("itemURL");
const QString kJWWorkflowDisplayNameKey = QStringLiteral("displayName");
const QString kJWWorkflowItemsKey = QStringLiteral("items");
const QString kJWWorkflowModifiedInlineKey = QStringLiteral("wasModifiedInline");

namespace {

const QString kFolderName = QStringLiteral("fendrel/PDF Services");

enum class Kind { None, Program, Folder, Destination };

// What a directory entry is as a workflow item; links are followed for the kind but a real
// folder (not a link) is the only one that opens as a submenu.
Kind kindOf(const QFileInfo &fi)
{
    if (fi.fileName().startsWith(u'.'))
        return Kind::None;
    if (fi.isSymLink()) {
        const QFileInfo target(fi.canonicalFilePath());
        if (!target.exists())
            return Kind::None;
        if (target.isDir())
            return Kind::Destination;
        return target.isFile() && target.isExecutable() ? Kind::Program : Kind::None;
    }
    if (fi.isDir())
        return Kind::Folder;
    return fi.isFile() && fi.isExecutable() ? Kind::Program : Kind::None;
}

// The extension of a program's file that says what language it is written in (".sh", ".py"),
// or empty: any other dot is part of its name ("Send to example.org Outbox").
QString programSuffixOf(const QFileInfo &fi)
{
    static const QStringList known = {QStringLiteral("sh"),   QStringLiteral("bash"), QStringLiteral("zsh"),
                                      QStringLiteral("ksh"),  QStringLiteral("csh"),  QStringLiteral("py"),
                                      QStringLiteral("pl"),   QStringLiteral("rb"),   QStringLiteral("js"),
                                      QStringLiteral("lua"),  QStringLiteral("tcl"),  QStringLiteral("php"),
                                      QStringLiteral("command"), QStringLiteral("run")};
    const QString suffix = fi.suffix();
    return known.contains(suffix, Qt::CaseInsensitive) && fi.fileName().size() > suffix.size() + 1 ? suffix : QString();
}

QString displayNameOf(const QFileInfo &fi, Kind kind)
{
    // A program's extension (".sh", ".py") is how it is made, not what it is called.
    if (kind == Kind::Program && !fi.isSymLink())
        if (const QString suffix = programSuffixOf(fi); !suffix.isEmpty())
            return fi.fileName().chopped(suffix.size() + 1);
    return fi.fileName();
}

// Whether the item lies inside a workflow folder once every folder on its way is resolved: a
// link there runs only when the folder's owner placed it.
bool isInsideWorkflowFolder(const QFileInfo &item)
{
    const QString parent = QFileInfo(item.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return false;
    const QString located = parent + u'/' + item.fileName();
    for (const QString &folder : QStringList{JWWorkflowUserFolder()} + JWWorkflowSystemFolders()) {
        const QFileInfo root(QFileInfo(folder).canonicalFilePath());
        if (root.filePath().isEmpty() || !located.startsWith(root.filePath() + u'/'))
            continue;
        if (!QFileInfo(located).isSymLink())
            return true;
        struct stat link {};
        struct stat owner {};
        if (::lstat(QFile::encodeName(located).constData(), &link) == 0
            && ::stat(QFile::encodeName(root.filePath()).constData(), &owner) == 0 && link.st_uid == owner.st_uid)
            return true;
    }
    return false;
}

QVariantList itemsOfFolder(const QString &path, int depth)
{
    QVariantList out;
    if (depth > 8) // a folder tree this deep is a loop of links, not a menu
        return out;
    QDir dir(path);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &fi : entries) {
        const Kind kind = kindOf(fi);
        if (kind == Kind::None)
            continue;
        QVariantMap entry;
        entry.insert(kJWWorkflowItemURLKey, QUrl::fromLocalFile(fi.absoluteFilePath()));
        entry.insert(kJWWorkflowDisplayNameKey, displayNameOf(fi, kind));
        if (kind == Kind::Folder)
            entry.insert(kJWWorkflowItemsKey, itemsOfFolder(fi.absoluteFilePath(), depth + 1));
        out << entry;
    }
    QCollator collator;
    collator.setNumericMode(true);
    std::stable_sort(out.begin(), out.end(), [&](const QVariant &a, const QVariant &b) {
        return collator.compare(a.toMap().value(kJWWorkflowDisplayNameKey).toString(),
                                b.toMap().value(kJWWorkflowDisplayNameKey).toString()) < 0;
    });
    return out;
}

// A name that is safe as one path component and free in the folder.
QString freeNameIn(const QDir &dir, QString name, const QString &keepPath = {})
{
    name.replace(u'/', u'-');
    name = name.trimmed();
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("Item");
    if (name.startsWith(u'.'))
        name.prepend(u'_');
    QString candidate = name;
    for (int n = 2; QFileInfo(dir.filePath(candidate)).exists() || QFileInfo(dir.filePath(candidate)).isSymLink(); ++n) {
        if (!keepPath.isEmpty() && dir.filePath(candidate) == keepPath)
            break;
        candidate = QStringLiteral("%1 %2").arg(name).arg(n);
    }
    return candidate;
}

} // namespace

QString JWWorkflowUserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + kFolderName;
}

QStringList JWWorkflowSystemFolders()
{
    QStringList out;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        if (dir != user)
            out << dir + u'/' + kFolderName;
    return out;
}

JWStatus JWWorkflowCopyItems(QVariantList *outItems)
{
    if (!outItems)
        return kJWParamErr;
    QVariantList all = itemsOfFolder(JWWorkflowUserFolder(), 0);
    for (const QString &folder : JWWorkflowSystemFolders())
        all += itemsOfFolder(folder, 0);
    *outItems = all;
    return kJWNoErr;
}

JWStatus JWWorkflowSaveUserItems(const QVariantList &items, QString *outError)
{
    auto fail = [&](JWStatus st, const QString &why) {
        if (outError)
            *outError = why;
        qCWarning(lcFendrelPlatform, "%s: %s", __func__, qUtf8Printable(why));
        return st;
    };
    // Check the whole list first: nothing changes for a list that names anything but local files.
    QList<QPair<QString, QVariantMap>> wanted;
    for (const QVariant &v : items) {
        const QVariantMap entry = v.toMap();
        const QUrl url = entry.value(kJWWorkflowItemURLKey).toUrl();
        if (!url.isValid() || !url.isLocalFile() || url.toLocalFile().isEmpty())
            return fail(kJWParamErr, QStringLiteral("a workflow item that is not a local file"));
        wanted.append({QFileInfo(url.toLocalFile()).absoluteFilePath(), entry});
    }

    const QString userFolder = JWWorkflowUserFolder();
    if (!QDir().mkpath(userFolder))
        return fail(kJWIOErr, QStringLiteral("cannot make ") + userFolder);
    QDir dir(userFolder);
    const QString canonicalUser = QFileInfo(userFolder).absoluteFilePath();

    JWStatus status = kJWNoErr;
    // The file names the renamed items of the user's folder are to take. They first step aside
    // to hidden names, so that two items may trade names without either becoming "… 2".
    QHash<int, QPair<QString, QString>> renames; // index in wanted -> {new name, old path}
    for (int i = 0; i < wanted.size(); ++i) {
        auto &[path, entry] = wanted[i];
        const QString name = entry.value(kJWWorkflowDisplayNameKey).toString();
        if (QFileInfo(path).absolutePath() != canonicalUser || entry.value(kJWWorkflowModifiedInlineKey).toString() != u"YES"
            || name.isEmpty())
            continue;
        const QFileInfo fi(path);
        // A real program keeps its extension; only its visible name changes.
        QString target = name;
        if (const QString suffix = programSuffixOf(fi);
            !fi.isSymLink() && fi.isFile() && !suffix.isEmpty() && name != fi.fileName())
            target += u'.' + suffix;
        if (target == fi.fileName())
            continue;
        const QString aside = dir.filePath(QStringLiteral(".fendrel-rename-%1-%2").arg(getpid()).arg(i));
        if (!QFile::rename(path, aside)) {
            status = fail(kJWIOErr, QStringLiteral("cannot rename ") + fi.fileName());
            continue;
        }
        renames.insert(i, {target, path});
        path = aside;
    }
    QSet<QString> kept;
    for (int i = 0; i < wanted.size(); ++i) {
        const auto &[path, entry] = wanted.at(i);
        const QString name = entry.value(kJWWorkflowDisplayNameKey).toString();
        if (QFileInfo(path).absolutePath() == canonicalUser) {
            QString now = path;
            if (renames.contains(i)) {
                const QFileInfo fi(path);
                const QString target = freeNameIn(dir, renames.value(i).first, path);
                if (QFile::rename(path, dir.filePath(target))) {
                    now = dir.filePath(target);
                } else {
                    status = fail(kJWIOErr, QStringLiteral("cannot rename ") + fi.fileName());
                    const QString back = dir.filePath(freeNameIn(dir, QFileInfo(renames.value(i).second).fileName()));
                    if (QFile::rename(path, back))
                        now = back;
                }
            }
            kept.insert(now);
            continue;
        }
        // An item from elsewhere joins the user's folder as a link under its display name.
        const QFileInfo source(path);
        if (!source.exists()) {
            status = fail(kJWIOErr, QStringLiteral("no such item: ") + path);
            continue;
        }
        const QString link = dir.filePath(freeNameIn(dir, name.isEmpty() ? source.fileName() : name));
        if (QFile::link(path, link))
            kept.insert(link);
        else
            status = fail(kJWIOErr, QStringLiteral("cannot link ") + path);
    }

    // What the user took out of the list leaves the folder: links vanish, real items go to the
    // trash so that nothing of the user's is destroyed.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (kindOf(fi) == Kind::None || kept.contains(fi.absoluteFilePath()))
            continue;
        const bool removed = fi.isSymLink() ? QFile::remove(fi.absoluteFilePath())
                                            : QFile::moveToTrash(fi.absoluteFilePath());
        if (!removed)
            status = fail(kJWIOErr, QStringLiteral("cannot remove ") + fi.fileName());
    }
    return status;
}

JWStatus JWWorkflowRunItem(const QUrl &itemURL, const QString &pdfPath, QString *outError, qint64 *outProgramPid)
{
    if (outProgramPid)
        *outProgramPid = 0;
    auto fail = [&](JWStatus st, const QString &why) {
        if (outError)
            *outError = why;
        qCWarning(lcFendrelPlatform, "%s: %s", __func__, qUtf8Printable(why));
        return st;
    };
    if (!itemURL.isLocalFile() || pdfPath.isEmpty())
        return fail(kJWParamErr, QStringLiteral("the workflow item is not a local file"));
    const QFileInfo item(itemURL.toLocalFile());
    const QString pdf = QFileInfo(pdfPath).absoluteFilePath();
    // Only what the PDF menu offers runs: an item of a workflow folder, never a path from elsewhere.
    if (!isInsideWorkflowFolder(item))
        return fail(kJWParamErr, QStringLiteral("%1 is no item of a workflow folder").arg(item.filePath()));
    switch (kindOf(item)) {
    case Kind::Program: {
        QProcess proc;
        proc.setProgram(item.absoluteFilePath());
        proc.setArguments({pdf});
        proc.setWorkingDirectory(item.absolutePath());
        proc.setStandardInputFile(QProcess::nullDevice());
        proc.setStandardOutputFile(QProcess::nullDevice());
        proc.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!proc.startDetached(&pid))
            return fail(kJWIOErr, QStringLiteral("cannot run ") + item.fileName());
        qCDebug(lcFendrelPlatform, "%s: started %s (%lld)", __func__, qUtf8Printable(item.fileName()), pid);
        if (outProgramPid)
            *outProgramPid = pid;
        return kJWNoErr;
    }
    case Kind::Destination: {
        QDir target(item.canonicalFilePath());
        const QFileInfo src(pdf);
        QString name = src.fileName();
        for (int n = 2; QFileInfo::exists(target.filePath(name)); ++n)
            name = QStringLiteral("%1 %2.%3").arg(src.completeBaseName()).arg(n).arg(src.suffix());
        QFile in(pdf);
        QSaveFile out(target.filePath(name));
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return fail(kJWIOErr, QStringLiteral("cannot copy the PDF into ") + item.fileName());
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
                out.cancelWriting();
                return fail(kJWIOErr, QStringLiteral("cannot copy the PDF into ") + item.fileName());
            }
        }
        if (!out.commit())
            return fail(kJWIOErr, QStringLiteral("cannot copy the PDF into ") + item.fileName());
        return kJWNoErr;
    }
    case Kind::Folder:
    case Kind::None:
        break;
    }
    return fail(kJWParamErr, QStringLiteral("not a workflow item: ") + item.fileName());
}
