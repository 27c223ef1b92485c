// User defaults of the application process: one readable JSON file per application,
// $XDG_CONFIG_HOME/fendrel/defaults/<application identifier>.json. A write changes the in-memory
// values at once; the process's store writer (HXFileStore) then re-reads the file under its lock,
// applies the one change and replaces the file atomically, so two processes of the same
// application lose nothing and the caller never waits on the lock. A change is kept until it is
// written (at the latest at exit); one that finally cannot be written is logged. A damaged file is logged and read as empty, and is replaced only
// by the next write. Observing a key (HXObject) tells of changes made through this object.
#pragma once

#include "HXFileStore.h"
#include "HXObject.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <mutex>

class HXUserDefaults : public HXObject {
public:
    // The file of the main bundle's identifier (HXBundle::mainBundle()).
    static HXUserDefaults &standardUserDefaults();

    // Defaults kept in the given file (tests, tools).
    explicit HXUserDefaults(const QString &filePath);
    ~HXUserDefaults() override;

    // The file of an application identifier under $XDG_CONFIG_HOME/fendrel/defaults. Characters
    // other than letters, digits, '.', '-' and '_' become '_', so an identifier never leaves it.
    static QString defaultsPathForIdentifier(const QString &identifier);

    QString filePath() const { return m_path; }

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant objectForKey(const QString &key);
    QVariant value(const QString &key) { return objectForKey(key); }
    void setObject(const QVariant &value, const QString &key);
    void setValue(const QString &key, const QVariant &value) { setObject(value, key); }
    void removeObjectForKey(const QString &key);

    bool boolForKey(const QString &key);
    qint64 integerForKey(const QString &key);
    double doubleForKey(const QString &key);
    QString stringForKey(const QString &key);
    QStringList stringArrayForKey(const QString &key);
    QVariantList arrayForKey(const QString &key);
    QVariantMap dictionaryForKey(const QString &key);
    QByteArray dataForKey(const QString &key);

    void setBool(bool value, const QString &key) { setObject(value, key); }
    void setInteger(qint64 value, const QString &key) { setObject(value, key); }
    void setDouble(double value, const QString &key) { setObject(value, key); }

    // Values answered for keys that were never stored; not written to the file.
    void registerDefaults(const QVariantMap &defaults);

    // Waits a few seconds at most for this file's pending writes, then drops the in-memory copy so
    // the next read sees other processes' writes; answers whether every write landed.
    bool synchronize();

    // All stored values (without registered defaults).
    QVariantMap dictionaryRepresentation();

private:
    void change(const QString &key, const QVariant *value);
    void ensureLoaded();

    QString m_path;
    std::shared_ptr<HXFileStore> m_store;
    std::mutex m_mutex;
    bool m_loaded = false;
    QVariantMap m_values;
    QVariantMap m_registered;
};
