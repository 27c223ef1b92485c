#include "HXUserDefaults.h"

#include "HXBundle.h"
#include "HXLog.h"
#include "HXPropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// Lock held across a read-modify-write of a defaults file; a holder that died leaves a stale
// lock that QLockFile takes over after the stale time.
struct FileLock {
    explicit FileLock(const QString &path) : lock((QDir().mkpath(QFileInfo(path).absolutePath()), path + QStringLiteral(".lock")))
    {
        lock.setStaleLockTime(10000);
        locked = lock.tryLock(10000);
        if (!locked)
            qCWarning(lcFendrelPlatform, "%s: cannot lock %s (error %d)", HX_METHOD, qPrintable(path),
                      int(lock.error()));
    }
    QLockFile lock;
    bool locked = false;
};
} // namespace

HXUserDefaults &HXUserDefaults::standardUserDefaults()
{
    static auto *defaults = new HXUserDefaults(defaultsPathForIdentifier(HXBundle::mainBundle()->bundleIdentifier()));
    return *defaults;
}

HXUserDefaults::HXUserDefaults(const QString &filePath) : m_path(filePath) {}

HXUserDefaults::~HXUserDefaults() = default;

QString HXUserDefaults::defaultsPathForIdentifier(const QString &identifier)
{
    QString safe;
    for (QChar c : identifier)
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' || c == u'_' ? c : QChar(u'_');
    // Only dots would name the folder itself or its parent.
    if (safe.isEmpty() || safe.count(u'.') == safe.size())
        safe = QStringLiteral("_") + safe;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/fendrel/defaults/") + safe + QStringLiteral(".json");
}

QVariantMap HXUserDefaults::readFileLocked(bool *damaged) const
{
    *damaged = false;
    QFile f(m_path);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcFendrelPlatform, "%s: cannot read %s: %s", HX_METHOD, qPrintable(m_path), qPrintable(f.errorString()));
        *damaged = true;
        return {};
    }
    const QByteArray data = f.readAll();
    if (data.trimmed().isEmpty())
        return {};
    bool ok = false;
    QString error;
    QVariantMap values = HXPropertyList::deserialize(data, &ok, &error);
    if (!ok) {
        qCWarning(lcFendrelPlatform, "%s: damaged defaults file %s (%s); reading it as empty", HX_METHOD,
                  qPrintable(m_path), qPrintable(error));
        *damaged = true;
        return {};
    }
    return values;
}

bool HXUserDefaults::writeFileLocked(const QVariantMap &values)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        qCWarning(lcFendrelPlatform, "%s: cannot write %s: %s", HX_METHOD, qPrintable(m_path), qPrintable(f.errorString()));
        return false;
    }
    f.write(HXPropertyList::serialize(values));
    if (!f.commit()) {
        qCWarning(lcFendrelPlatform, "%s: cannot write %s: %s", HX_METHOD, qPrintable(m_path), qPrintable(f.errorString()));
        return false;
    }
    return true;
}

void HXUserDefaults::ensureLoaded()
{
    if (m_loaded)
        return;
    bool damaged = false;
    m_values = readFileLocked(&damaged);
    m_loaded = true;
}

void HXUserDefaults::change(const QString &key, const QVariant *value)
{
    {
        QMutexLocker locker(&m_mutex);
        FileLock lock(m_path);
        // Other processes may have written since we last read: merge our one change into theirs.
        bool damaged = false;
        QVariantMap values = readFileLocked(&damaged);
        if (damaged && lock.locked) {
            // Keep what could not be read next to the file rather than losing it to this write.
            QFile::remove(m_path + QStringLiteral(".damaged"));
            QFile::copy(m_path, m_path + QStringLiteral(".damaged"));
        }
        if (value)
            values.insert(key, *value);
        else
            values.remove(key);
        if (lock.locked)
            writeFileLocked(values);
        m_values = values;
        m_loaded = true;
    }
    didChangeValueForKey(key);
}

QVariant HXUserDefaults::objectForKey(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    ensureLoaded();
    auto it = m_values.constFind(key);
    if (it != m_values.constEnd())
        return *it;
    return m_registered.value(key);
}

void HXUserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid() || value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    change(key, &value);
}

void HXUserDefaults::removeObjectForKey(const QString &key)
{
    change(key, nullptr);
}

bool HXUserDefaults::boolForKey(const QString &key)
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        return s == u"yes" || s == u"true" || s.toInt() != 0;
    }
    return v.toBool();
}

qint64 HXUserDefaults::integerForKey(const QString &key)
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    return v.toLongLong();
}

double HXUserDefaults::doubleForKey(const QString &key)
{
    return objectForKey(key).toDouble();
}

QString HXUserDefaults::stringForKey(const QString &key)
{
    const QVariant v = objectForKey(key);
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toString();
    default:
        return {};
    }
}

QStringList HXUserDefaults::stringArrayForKey(const QString &key)
{
    const QVariant v = objectForKey(key);
    if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList)
        return {};
    QStringList out;
    for (const QVariant &item : v.toList()) {
        if (item.typeId() != QMetaType::QString)
            return {};
        out << item.toString();
    }
    return out;
}

QVariantList HXUserDefaults::arrayForKey(const QString &key)
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList ? v.toList() : QVariantList();
}

QVariantMap HXUserDefaults::dictionaryForKey(const QString &key)
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QByteArray HXUserDefaults::dataForKey(const QString &key)
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

void HXUserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker locker(&m_mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

void HXUserDefaults::synchronize()
{
    QMutexLocker locker(&m_mutex);
    m_loaded = false;
}

QVariantMap HXUserDefaults::dictionaryRepresentation()
{
    QMutexLocker locker(&m_mutex);
    ensureLoaded();
    return m_values;
}
