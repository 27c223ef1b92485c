// JSON stores: locked read-modify-write with atomic replacement, and the property-list <-> JSON
// mapping that keeps data and dates apart from strings.
#include "JWStore.h"
#include "JWStorePrivate.h"

#include "hx/HXFileStore.h"
#include "hx/HXHandover.h"
#include "hx/HXLog.h"
#include "hx/HXNotificationCenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>
#include <mutex>

// Keeps property-list values in JSON files, with one shared HXFileStore for each path string. A
// read takes the store's value through storeFor(), whose codec parses with fromJson() and writes
// with toJson(). A change is first checked for obstacles that show without the lock, then handed
// to the same store as an edit function with a completion. A refused write also reaches the
// application's thread as kJWStoreWriteRefusedNotification. Since an edit meets the file as it
// then stands, listChange() supplies the difference to apply to a list, so that it need not be
// replaced whole.
const QString kJWStoreWriteRefusedNotification = QStringLiteral("JWStoreWriteRefused");

namespace {

const QString kDataTag = QStringLiteral("$data");
const QString kDateTag = QStringLiteral("$date");

// Keys that begin with '$' get one more '$' on disk, so that a stored map never looks like a tag.
QString escapeKey(const QString &key)
{
    // A caller's own map {"$date": "x"} goes to disk as {"$$date": "x"}, so fromJson() returns a
    // map and not a date.
    return key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key;
}

QString unescapeKey(const QString &key)
{
    return key.startsWith(QLatin1String("$$")) ? key.mid(1) : key;
}

// Reports a damaged file once per state of the file, not on every read.
void reportDamaged(const QString &path, const QString &why)
{
    // Never destroyed: other threads may still read a store while the process exits.
    static std::mutex &m = *new std::mutex;
    static QSet<QString> &reported = *new QSet<QString>;
    // The stamp joins path, modification time and size, so a file damaged anew is reported again
    // while repeated reads of an unchanged one stay silent.
    const QFileInfo fi(path);
    const QString stamp = path + QLatin1Char('@') + QString::number(fi.lastModified().toMSecsSinceEpoch())
                          + QLatin1Char(':') + QString::number(fi.size());
    QMutexLocker lock(&m);
    if (reported.contains(stamp))
        return;
    reported.insert(stamp);
    qCWarning(lcFendrelPlatform, "%s: the store %s is damaged (%s); it reads as empty until the next save",
              HX_METHOD, qPrintable(path), qPrintable(why));
}

} // namespace

namespace jwstore {

QJsonValue toJson(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QJsonValue(v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // 9223372036854775807 still fits a qint64 and stays whole; a larger value goes out as a
        // double and keeps only about 16 significant digits.
        if (v.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return QJsonValue(v.toLongLong());
        return QJsonValue(v.toDouble());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // JSON has no form for NaN or infinity, so they are stored as null and read back as an
        // invalid value.
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Null);
    }
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QUrl:
        // No tag marks a URL, so it reads back as a plain QString and the reader has to build the
        // QUrl again.
        return v.toUrl().toString();
    case QMetaType::QByteArray:
        return QJsonObject{{kDataTag, QString::fromLatin1(v.toByteArray().toBase64())}};
    case QMetaType::QDateTime:
        return QJsonObject{{kDateTag, v.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QDate:
        // A bare date becomes midnight UTC and reads back as a QDateTime. Take its date in UTC:
        // local time can fall on the day before.
        return QJsonObject{{kDateTag, QDateTime(v.toDate(), QTime(0, 0), Qt::UTC).toString(Qt::ISODateWithMs)}};
    case QMetaType::QStringList: {
        QJsonArray a;
        for (const QString &s : v.toStringList())
            a.append(s);
        return a;
    }
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant &e : v.toList())
            a.append(toJson(e));
        return a;
    }
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            o.insert(escapeKey(it.key()), toJson(it.value()));
        return o;
    }
    case QMetaType::QVariantHash: {
        QJsonObject o;
        const QVariantHash h = v.toHash();
        for (auto it = h.cbegin(); it != h.cend(); ++it)
            o.insert(escapeKey(it.key()), toJson(it.value()));
        return o;
    }
    default:
        // Types without a case of their own are stored as text when they have a string form, and
        // so read back as strings; the rest become null.
        if (v.canConvert<QString>())
            return v.toString();
        return QJsonValue(QJsonValue::Null);
    }
}

QVariant fromJson(const QJsonValue &j)
{
    switch (j.type()) {
    case QJsonValue::Bool:
        return j.toBool();
    case QJsonValue::Double: {
        const double d = j.toDouble();
        // Below 2^53 a double holds each integer exactly, so a number without a fraction is
        // returned whole. A saved double 3.0 thus comes back as qlonglong 3, while 2.5 stays a
        // double.
        if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0)
            return QVariant(qlonglong(d));
        return d;
    }
    case QJsonValue::String:
        return j.toString();
    case QJsonValue::Array: {
        QVariantList l;
        for (const QJsonValue &e : j.toArray())
            l.append(fromJson(e));
        return l;
    }
    case QJsonValue::Object: {
        const QJsonObject o = j.toObject();
        if (o.size() == 1 && o.contains(kDataTag) && o.value(kDataTag).isString())
            return QByteArray::fromBase64(o.value(kDataTag).toString().toLatin1());
        if (o.size() == 1 && o.contains(kDateTag) && o.value(kDateTag).isString()) {
            const QDateTime dt = QDateTime::fromString(o.value(kDateTag).toString(), Qt::ISODateWithMs);
            // Text that is no valid date falls through to the map below, so the content is kept
            // under its "$date" key.
            if (dt.isValid())
                return dt;
        }
        QVariantMap m;
        for (auto it = o.constBegin(); it != o.constEnd(); ++it)
            m.insert(unescapeKey(it.key()), fromJson(it.value()));
        return m;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
    default:
        return {};
    }
}

} // namespace jwstore

QString JWStore::userConfigPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QLatin1String("/fendrel/") + name;
}

QString JWStore::userDataPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QLatin1String("/fendrel/") + name;
}

QString JWStore::managedPath(const QString &name)
{
    QString dir = qEnvironmentVariable("FENDREL_MANAGED_DIR");
    // Unset and empty are treated alike; otherwise an empty variable would turn the path into "/"
    // plus the name.
    if (dir.isEmpty())
        dir = QStringLiteral("/etc/fendrel");
    return dir + QLatin1Char('/') + name;
}

namespace {

// The one store object of each file, kept for the life of the process.
std::shared_ptr<HXFileStore> storeFor(const QString &path)
{
    static const HXFileStore::Codec codec{
        [](const QByteArray &bytes, QVariant *value, QString *error) {
            *value = QVariant();
            // An empty or blank file is a store with no value yet, not a damaged one.
            if (bytes.trimmed().isEmpty())
                return true;
            QJsonParseError err{};
            const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
            if (err.error != QJsonParseError::NoError || doc.isNull()) {
                *error = err.errorString();
                return false;
            }
            *value = doc.isObject() ? jwstore::fromJson(doc.object()) : jwstore::fromJson(doc.array());
            return true;
        },
        [](const QVariant &value) {
            QJsonDocument doc;
            // A list becomes a top-level array. An invalid value is written as {}, so that the
            // file still parses.
            if (value.metaType().id() == QMetaType::QVariantList || value.metaType().id() == QMetaType::QStringList)
                doc = QJsonDocument(jwstore::toJson(value).toArray());
            else
                doc = QJsonDocument(jwstore::toJson(value.isValid() ? value : QVariantMap()).toObject());
            return doc.toJson(QJsonDocument::Indented);
        }};
    // Never destroyed: other threads may still reach a store while the process exits.
    static std::mutex &m = *new std::mutex;
    static QHash<QString, std::shared_ptr<HXFileStore>> &open = *new QHash<QString, std::shared_ptr<HXFileStore>>;
    QMutexLocker lock(&m);
    // A new path gets an empty pointer that is filled while the lock is still held, so two threads
    // cannot open two stores for it. The key is the path as spelled.
    auto &store = open[path];
    if (!store)
        store = HXFileStore::open(path, codec);
    return store;
}

} // namespace

QVariant JWStore::read(const QString &path, bool *damaged)
{
    bool isDamaged = false;
    const QVariant value = path.isEmpty() ? QVariant() : storeFor(path)->value(&isDamaged);
    if (isDamaged)
        reportDamaged(path, QStringLiteral("not JSON"));
    if (damaged)
        *damaged = isDamaged;
    return value;
}

bool JWStore::update(const QString &path, std::function<void(QVariant &value)> edit,
                     std::function<void(bool written)> done)
{
    if (path.isEmpty() || !edit)
        return false;
    // What can be known without the lock is told at once: a folder standing where the file goes,
    // or a file or folder that may not be written. The change is not queued then.
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    // A missing folder is not refused here. On refusal neither `edit` nor `done` is called; the
    // return value is what tells the caller.
    if (file.isDir() || (file.exists() && !file.isWritable()) ||
        (!file.exists() && folder.isDir() && !folder.isWritable())) {
        qCWarning(lcFendrelPlatform, "JWStore: %s cannot be written; the change is not kept", qPrintable(path));
        return false;
    }
    // Whoever shows this store's data hears of a refusal, also when the caller passed no `done`.
    auto told = [path, done = std::move(done)](bool written) {
        if (done)
            done(written);
        if (written)
            return;
        // Observers are called later from the application's event loop, not on the writer thread.
        // Without an application object the notification is dropped, and only `done` hears of the
        // refusal.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, hxHandedOver([path] {
                    HXNotificationCenter::defaultCenter().postNotification(kJWStoreWriteRefusedNotification, nullptr,
                                                                           {{QStringLiteral("path"), path}});
                }),
                Qt::QueuedConnection);
    };
    storeFor(path)->update(std::move(edit), std::move(told));
    return true;
}

std::function<void(bool written)> JWStore::onThreadOf(QObject *context, std::function<void(bool written)> f)
{
    if (!context || !f)
        return {};
    // `context` must live on the application's thread: the check below and its destruction then
    // follow one another there and cannot overlap.
    QPointer<QObject> target(context);
    return [target, f = std::move(f)](bool written) {
        // The guard is only read on the application's thread: there it tells whether the object lives.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app, hxHandedOver([target, f, written] {
                if (target)
                    f(written);
            }),
            Qt::QueuedConnection);
    };
}

// Compares entries by equality, not by position. With before [A, B, B] and after [B, C, C], B
// clears both its copies from `gone`, leaving [A]; the first C goes into `came` and the second is
// skipped, leaving [C]. A list of distinct entries that was only reordered gives no difference, so
// the answer is false. Both output pointers must be set.
bool JWStore::listChange(const QVariantList &before, const QVariantList &after, QVariantList *gone, QVariantList *came)
{
    *gone = before;
    came->clear();
    for (const QVariant &entry : after)
        if (gone->removeAll(entry) == 0 && !came->contains(entry))
            came->append(entry);
    return !gone->isEmpty() || !came->isEmpty();
}

bool JWStore::flush(int timeoutMs)
{
    return HXFileStore::flushAll(timeoutMs);
}
