/*
 * Finds resources, string tables and plug-in code in folders, through bundle objects that are
 * never freed, so a pointer to one stays valid for the whole run. A process-wide registry keeps
 * two separate maps: bundles registered by identifier, and bundles opened from disk by resolved
 * path, which a lookup by identifier does not search. The registry mutex guards the maps and the
 * main bundle, and each bundle's own mutex guards its root, information, handle and table cache.
 * When both are held, the registry's is taken first. Neither is recursive, so a method releases
 * them before calling another that locks.
 */
#include "HXBundle.h"

#include "HXLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Registry {
    std::mutex mutex;
    QHash<QString, HXBundle *> bundles; // never freed: bundles live as long as the process
    QHash<QString, HXBundle *> folders; // bundles opened from disk, by resolved path
    HXBundle *main = nullptr;
};

// The Info file of a bundle folder; false when it is missing or not a JSON object.
bool readInfoFile(const QString &folder, QVariantMap *info)
{
    QFile f(folder + QStringLiteral("/Info.json"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    // A valid JSON array is refused too, and info is left untouched on failure.
    if (!doc.isObject()) {
        qCWarning(lcFendrelPlatform, "%s: damaged Info file in %s: %s", HX_METHOD, qPrintable(folder),
                  qPrintable(pe.errorString()));
        return false;
    }
    *info = doc.object().toVariantMap();
    return true;
}

Registry &registry()
{
    // Never deleted, so that static destructors at exit can still look up bundles.
    static auto *r = new Registry;
    return *r;
}

// A resource name is relative and stays inside the root.
bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\'))
        return false;
    const QStringList parts = name.split(u'/');
    // Only a whole component of two dots is refused: a/../b fails, a..b passes.
    for (const QString &p : parts)
        if (p == u".." )
            return false;
    return true;
}
} // namespace

HXBundle::HXBundle(const QString &identifier, const QString &root, const QVariantMap &info)
    : m_identifier(identifier), m_root(root), m_info(info)
{
}

// A known identifier updates the existing object, so pointers handed out earlier see the new root
// and information. The cached tables came from the old root and are dropped.
HXBundle *HXBundle::registerBundle(const QString &identifier, const QString &resourceRoot, const QVariantMap &infoDictionary)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    QVariantMap info = infoDictionary;
    // Replaces any such entry in the caller's dictionary.
    info.insert(QStringLiteral("CFBundleIdentifier"), identifier);
    if (HXBundle *b = r.bundles.value(identifier)) {
        QMutexLocker bl(&b->m_mutex);
        b->m_root = resourceRoot;
        b->m_info = info;
        b->m_tables.clear();
        return b;
    }
    auto *b = new HXBundle(identifier, resourceRoot, info);
    r.bundles.insert(identifier, b);
    return b;
}

HXBundle *HXBundle::bundleWithIdentifier(const QString &identifier)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    return r.bundles.value(identifier);
}

HXBundle *HXBundle::setMainBundle(const QString &identifier, const QString &resourceRoot, const QVariantMap &infoDictionary)
{
    HXBundle *b = registerBundle(identifier, resourceRoot, infoDictionary);
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.main = b;
    return b;
}

HXBundle *HXBundle::mainBundle()
{
    {
        // The lock ends with this block: setMainBundle() below takes the same mutex and would
        // deadlock under it.
        Registry &r = registry();
        QMutexLocker locker(&r.mutex);
        if (r.main)
            return r.main;
    }
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("application");
    const QString domain = QCoreApplication::organizationDomain();
    const QString identifier = domain.isEmpty() ? name : domain + u'.' + name;
    const QString root = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // An application may keep its Info file beside its executable.
    QVariantMap info{{QStringLiteral("CFBundleName"), name}};
    QVariantMap file;
    // Entries from the file win over the name set above.
    if (readInfoFile(root, &file))
        info.insert(file);
    // The derived bundle is kept as the main one, so a later change of the application name has no
    // effect on it.
    return setMainBundle(identifier, root, info);
}

// Reads the Info file without the registry lock, then looks in the map again, because another
// thread may have added the same folder meanwhile; that bundle is then returned. Failures are not
// remembered, so a later call tries again.
HXBundle *HXBundle::bundleWithPath(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isDir())
        return nullptr;
    const QString folder = fi.canonicalFilePath();
    Registry &r = registry();
    {
        QMutexLocker locker(&r.mutex);
        if (HXBundle *b = r.folders.value(folder))
            return b;
    }
    QVariantMap info;
    if (!readInfoFile(folder, &info))
        return nullptr;
    QString identifier = info.value(QStringLiteral("RZBundleIdentifier")).toString();
    if (identifier.isEmpty())
        identifier = folder;
    QMutexLocker locker(&r.mutex);
    if (HXBundle *b = r.folders.value(folder))
        return b;
    auto *b = new HXBundle(identifier, folder, info);
    r.folders.insert(folder, b);
    return b;
}

QString HXBundle::resolvedPathInFolders(const QString &path, const QStringList &folders)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty())
        return {};
    for (const QString &folder : folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // The added slash keeps /a/bc from passing as a child of /a/b.
        if (!root.isEmpty() && resolved.startsWith(root + u'/') && resolved.size() > root.size() + 1)
            return resolved;
    }
    return {};
}

// Walks from the path up to root, checking each step: for /app/PlugIns/x.so under /app that is the
// file, /app/PlugIns and /app. Mode 0775 stops the walk at the group bit, while 0755 passes. The
// first problem found is returned as text.
QString HXBundle::writableByOthers(const QString &path, const QString &root)
{
    const QString top = QFileInfo(root).canonicalFilePath();
    QString at = QFileInfo(path).canonicalFilePath();
    // The walk below ends without a finding only on reaching top, so a path outside it must be
    // turned away here.
    if (top.isEmpty() || at.isEmpty() || (at != top && !at.startsWith(top + u'/')))
        return QStringLiteral("%1 lies outside %2").arg(path, root);
    const uid_t me = ::geteuid();
    for (;;) {
        struct stat st {};
        if (::stat(QFile::encodeName(at).constData(), &st) != 0)
            return QStringLiteral("%1 cannot be examined").arg(at);
        if (st.st_uid != 0 && st.st_uid != me)
            return QStringLiteral("%1 belongs to another user (uid %2)").arg(at).arg(st.st_uid);
        if (st.st_mode & (S_IWGRP | S_IWOTH))
            return QStringLiteral("%1 may be written by others").arg(at);
        if (at == top)
            return {};
        at = QFileInfo(at).absolutePath();
    }
}

QString HXBundle::builtInPlugInsPath() const
{
    const QString root = resourceRoot();
    return root.isEmpty() ? QString() : root + QStringLiteral("/PlugIns");
}

QString HXBundle::executablePath() const
{
    const QString name = objectForInfoDictionaryKey(QStringLiteral("RZBundleExecutable")).toString();
    if (name.isEmpty() || name.contains(u'/') || name == u".." || name == u".")
        return {};
    return resourceRoot() + u'/' + name;
}

bool HXBundle::load(QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QMutexLocker locker(&m_mutex);
    if (m_handle)
        return true;
    // executablePath() and resourceRoot() take this mutex themselves, and a library's initialisers
    // run during dlopen() and may call this bundle, so the lock is given up until the handle is
    // stored.
    locker.unlock();
    const QString executable = executablePath();
    if (executable.isEmpty())
        return fail(QStringLiteral("the bundle names no executable"));
    // The shared object must itself lie in the bundle: a link out of it is not followed.
    const QString resolved = resolvedPathInFolders(executable, {resourceRoot()});
    if (resolved.isEmpty())
        return fail(QStringLiteral("%1 is missing or lies outside its bundle").arg(executable));
    // RTLD_NOW makes an unresolved function fail here instead of at its first call. RTLD_LOCAL
    // keeps the symbols out of later libraries' lookups, so they are reached through symbol().
    void *handle = dlopen(QFile::encodeName(resolved).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail(QString::fromLocal8Bit(dlerror()));
    locker.relock();
    // If another thread loaded it meanwhile, its handle stays; dlopen() gives the same handle for
    // the same object.
    if (!m_handle)
        m_handle = handle;
    return true;
}

bool HXBundle::isLoaded() const
{
    QMutexLocker locker(&m_mutex);
    return m_handle != nullptr;
}

void *HXBundle::symbol(const char *name) const
{
    QMutexLocker locker(&m_mutex);
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

QString HXBundle::resourceRoot() const
{
    QMutexLocker locker(&m_mutex);
    return m_root;
}

QVariantMap HXBundle::infoDictionary() const
{
    QMutexLocker locker(&m_mutex);
    return m_info;
}

QVariant HXBundle::objectForInfoDictionaryKey(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    return m_info.value(key);
}

QString HXBundle::pathForResource(const QString &name, const QString &type) const
{
    if (!isSafeName(name) || type.contains(u'/'))
        return {};
    const QString root = resourceRoot();
    if (root.isEmpty())
        return {};
    QStringList candidates;
    // With type ui, the name ui/Panel is tried as ui/Panel.ui and then as it stands; ui/Panel.ui
    // is tried only as it stands.
    if (!type.isEmpty() && !name.endsWith(u'.' + type))
        candidates << root + u'/' + name + u'.' + type;
    candidates << root + u'/' + name;
    for (const QString &c : candidates) {
        QFileInfo fi(c);
        if (fi.exists() && fi.isFile())
            return c;
    }
    return {};
}

QByteArray HXBundle::dataForResource(const QString &name, const QString &type, bool *found) const
{
    const QString path = pathForResource(name, type);
    if (found)
        *found = false;
    if (path.isEmpty())
        return {};
    QFile f(path);
    // A file that exists but cannot be opened also counts as not found.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    if (found)
        *found = true;
    return f.readAll();
}

QStringList HXBundle::preferredLanguages()
{
    QStringList out;
    auto add = [&out](QString lang) {
        lang.replace(u'-', u'_');
        if (!lang.isEmpty() && lang != u"C" && !out.contains(lang))
            out << lang;
    };
    // The locale's own list first ("de-Latn-CH", "de-CH", "de"), then shorter forms of each.
    const QStringList ui = QLocale().uiLanguages();
    for (const QString &l : ui)
        add(l);
    // Shorter forms come after the full list: de-Latn-CH, de-CH, de gives de_Latn_CH, de_CH, de,
    // de_Latn, en.
    for (const QString &l : ui) {
        QStringList parts = QString(l).replace(u'-', u'_').split(u'_');
        while (parts.size() > 1) {
            parts.removeLast();
            add(parts.join(u'_'));
        }
    }
    add(QStringLiteral("en"));
    return out;
}

// An absent or damaged table is cached as an empty map, so later lookups neither read the disk nor
// log the damage again until the bundle is registered anew.
QVariantMap HXBundle::table(const QString &language, const QString &tableName) const
{
    const QString cacheKey = language + u'/' + tableName;
    {
        QMutexLocker locker(&m_mutex);
        auto it = m_tables.constFind(cacheKey);
        if (it != m_tables.constEnd())
            return *it;
    }
    QString folder = objectForInfoDictionaryKey(QStringLiteral("HXStringsFolder")).toString();
    if (folder.isEmpty())
        folder = QStringLiteral("ui/strings");
    QVariantMap entries;
    bool found = false;
    const QByteArray data = dataForResource(folder + u'/' + language + u'/' + tableName, QStringLiteral("json"), &found);
    if (found) {
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(data, &pe);
        if (doc.isObject())
            entries = doc.object().toVariantMap();
        else
            qCWarning(lcFendrelInterface, "%s: damaged string table %s/%s of %s: %s", HX_METHOD, qPrintable(language),
                      qPrintable(tableName), qPrintable(m_identifier), qPrintable(pe.errorString()));
    }
    QMutexLocker locker(&m_mutex);
    m_tables.insert(cacheKey, entries);
    return entries;
}

QString HXBundle::localizedString(const QString &key, const QString &tableName) const
{
    if (key.isEmpty())
        return key;
    const QString t = tableName.isEmpty() ? QStringLiteral("Localizable") : tableName;
    for (const QString &lang : preferredLanguages()) {
        const QVariantMap entries = table(lang, t);
        auto it = entries.constFind(key);
        // A value that is not a string is passed over and the next language tried; an empty string
        // counts as a translation.
        if (it != entries.constEnd() && it->typeId() == QMetaType::QString)
            return it->toString();
    }
    return key;
}
