#include "HXBundle.h"

#include "HXLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {
struct Registry {
    QMutex mutex;
    QHash<QString, HXBundle *> bundles; // never freed: bundles live as long as the process
    HXBundle *main = nullptr;
};

Registry &registry()
{
    static auto *r = new Registry;
    return *r;
}

// A resource name is relative and stays inside the root.
bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\'))
        return false;
    const QStringList parts = name.split(u'/');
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

HXBundle *HXBundle::registerBundle(const QString &identifier, const QString &resourceRoot, const QVariantMap &infoDictionary)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    QVariantMap info = infoDictionary;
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
    return setMainBundle(identifier, root, {{QStringLiteral("CFBundleName"), name}});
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
        if (it != entries.constEnd() && it->typeId() == QMetaType::QString)
            return it->toString();
    }
    return key;
}
