/*
 * Keeps an application's settings as an in-memory map over a JSON file reached through a shared
 * store. Reads load the map on first need and fall back to registered values; the typed readers go
 * through objectForKey and convert or reject what it answers. Writes meet in change(), which edits
 * the map and hands the same edit to the store. One mutex guards the map, the registered values
 * and the loaded flag, and synchronize() clears that flag so that the next access reads again.
 */
#include "HXUserDefaults.h"

#include "HXBundle.h"
#include "HXLog.h"
#include "HXPropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// The defaults file as the shared-file writer reads and writes it: a JSON object.
const HXFileStore::Codec &defaultsCodec()
{
    static const HXFileStore::Codec codec{
        [](const QByteArray &bytes, QVariant *value, QString *error) {
            *value = QVariant();
            // A blank file decodes successfully to an invalid value, which toMap() later turns
            // into an empty map, so it is not reported as damaged.
            if (bytes.trimmed().isEmpty())
                return true;
            bool ok = false;
            const QVariantMap values = HXPropertyList::deserialize(bytes, &ok, error);
            if (ok)
                *value = values;
            return ok;
        },
        [](const QVariant &value) { return HXPropertyList::serialize(value.toMap()); }};
    return codec;
}

// How long a synchronize() waits for this object's writes to land.
constexpr int kSynchronizeWaitMs = 5000;
} // namespace

HXUserDefaults &HXUserDefaults::standardUserDefaults()
{
    // Created on the first call and never deleted, so it stays usable while other static objects
    // are destroyed. The path is fixed by the bundle identifier at that first call.
    static auto *defaults = new HXUserDefaults(defaultsPathForIdentifier(HXBundle::mainBundle()->bundleIdentifier()));
    return *defaults;
}

HXUserDefaults::HXUserDefaults(const QString &filePath)
    : m_path(filePath), m_store(HXFileStore::open(filePath, defaultsCodec()))
{
}

HXUserDefaults::~HXUserDefaults() = default;

QString HXUserDefaults::defaultsPathForIdentifier(const QString &identifier)
{
    // For example, "my app/2" gives "my_app_2", ".." gives "_.." and an empty identifier gives
    // "_".
    QString safe;
    for (QChar c : identifier)
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' || c == u'_' ? c : QChar(u'_');
    // Only dots would name the folder itself or its parent.
    if (safe.isEmpty() || safe.count(u'.') == safe.size())
        safe = QStringLiteral("_") + safe;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/fendrel/defaults/") + safe + QStringLiteral(".json");
}

// The caller must hold m_mutex, since this replaces m_values.
void HXUserDefaults::ensureLoaded()
{
    if (m_loaded)
        return;
    bool damaged = false;
    m_values = m_store->value(&damaged).toMap();
    if (damaged)
        qCWarning(lcFendrelPlatform, "%s: damaged defaults file %s; reading it as empty", HX_METHOD, qPrintable(m_path));
    // Set after a damaged read too, so later reads use the empty map instead of reading and
    // logging again.
    m_loaded = true;
}

// A null value pointer means removal. The mutex must not be held by the caller, as it is taken
// here.
void HXUserDefaults::change(const QString &key, const QVariant *value)
{
    {
        QMutexLocker locker(&m_mutex);
        ensureLoaded();
        if (value)
            m_values.insert(key, *value);
        else
            m_values.remove(key);
        // Other processes may have written since we last read: the writer merges this one change
        // into the file as it is when the lock is had.
        const QVariant stored = value ? *value : QVariant();
        // The store may run the functions below after this call has returned, when the value
        // pointer is no longer good. They therefore capture copies and nothing of this object.
        const bool remove = !value;
        const QString path = m_path;
        // Handed over while the mutex is still held, so changes from several threads reach the
        // store in the order they were made in memory.
        m_store->update(
            [key, stored, remove](QVariant &file) {
                QVariantMap values = HXFileStore::takeMap(file);
                if (remove)
                    values.remove(key);
                else
                    values.insert(key, stored);
                file = values;
            },
            [path, key](bool written) {
                if (!written)
                    qCCritical(lcFendrelPlatform, "%s: the default %s could not be saved to %s", HX_METHOD,
                               qPrintable(key), qPrintable(path));
            });
    }
    // Sent after the lock is released: an observer that reads the key back would otherwise wait
    // for the mutex its own thread holds.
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
    // Storing an invalid or null value counts as removal, so a registered default for the key
    // shows through again.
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
    // QVariant's own conversion takes any text but an empty one, "0" and "false" as true, so "no"
    // would be true. Here "no" and "abc" give false, while "YES", "True" and "-1" give true.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        return s == u"yes" || s == u"true" || s.toInt() != 0;
    }
    return v.toBool();
}

qint64 HXUserDefaults::integerForKey(const QString &key)
{
    const QVariant v = objectForKey(key);
    // The cast cuts off the fraction, where QVariant would round: 2.7 gives 2, not 3.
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
    // Only text, booleans and numbers are answered as text; a list, map or missing key gives an
    // empty string.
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
        // One element that is not text rejects the whole list: ["a", 1] gives an empty list, not
        // ["a"].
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
    // The type check keeps stored text from being converted and answered as bytes.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

void HXUserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker locker(&m_mutex);
    // Merges into what was registered before; a repeated key takes the newer value. Observers are
    // not told.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

bool HXUserDefaults::synchronize()
{
    // Flushed before the mutex is taken, so other threads can go on reading and changing values
    // during the wait.
    const bool written = m_store->flush(kSynchronizeWaitMs);
    QMutexLocker locker(&m_mutex);
    // Done even when the flush failed. The old map stays in place until ensureLoaded() replaces
    // it.
    m_loaded = false;
    return written;
}

QVariantMap HXUserDefaults::dictionaryRepresentation()
{
    QMutexLocker locker(&m_mutex);
    ensureLoaded();
    return m_values;
}
