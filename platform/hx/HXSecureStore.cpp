#include "HXSecureStore.h"

#include "HXDispatch.h"
#include "HXFileStore.h"
#include "HXLog.h"
#include "HXModule.h"
#include "HXPropertyList.h"
#include "HXSecretService.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>

namespace {

// The Secret Service module, loaded on the store's worker the first time a secret is asked for:
// a process that never stores one maps none of libsecret's libraries.
struct SecretService {
    decltype(&hxSecretServiceLookup) lookup = nullptr;
    decltype(&hxSecretServiceStore) store = nullptr;
    decltype(&hxSecretServiceClear) clear = nullptr;
    decltype(&hxSecretServiceFree) release = nullptr;
    decltype(&hxSecretServiceNames) names = nullptr;
    decltype(&hxSecretServiceFreeNames) releaseNames = nullptr;
    bool usable() const { return lookup && store && clear && release && names && releaseNames; }
};

const SecretService &secretService()
{
    static const SecretService service = [] {
        SecretService s;
        QString why;
        void *module = hxLoadModuleBeside(reinterpret_cast<const void *>(&HXSecureStore::copySecret),
                                          HX_SECRET_SERVICE_MODULE, &why);
        if (!module) {
            qCWarning(lcFendrelPlatform, "HXSecureStore: the Secret Service module cannot be loaded (%s); nothing is remembered",
                      qUtf8Printable(why));
            return s;
        }
        s.lookup = reinterpret_cast<decltype(s.lookup)>(hxModuleFunction(module, "hxSecretServiceLookup"));
        s.store = reinterpret_cast<decltype(s.store)>(hxModuleFunction(module, "hxSecretServiceStore"));
        s.clear = reinterpret_cast<decltype(s.clear)>(hxModuleFunction(module, "hxSecretServiceClear"));
        s.release = reinterpret_cast<decltype(s.release)>(hxModuleFunction(module, "hxSecretServiceFree"));
        s.names = reinterpret_cast<decltype(s.names)>(hxModuleFunction(module, "hxSecretServiceNames"));
        s.releaseNames = reinterpret_cast<decltype(s.releaseNames)>(hxModuleFunction(module, "hxSecretServiceFreeNames"));
        return s;
    }();
    return service;
}

// Whether a session bus is there to ask. Without an address GDBus would try to start a bus of
// its own (autolaunch), which a print panel must never do.
bool sessionBusReachable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

// The store's worker: requests keep their order (a store, then a lookup, finds what was stored).
// Never destroyed: its thread may be blocked on a Secret Service that does not answer while the
// process exits, and the exit must not wait for it.
HXSerialQueue *storeQueue()
{
    static HXSerialQueue *const queue = new HXSerialQueue(QStringLiteral("com.zelto.printing.secure-store"));
    return queue;
}

// Whether a Secret Service is on the session bus or can be started there. Asked of the bus itself
// (which the process is connected to anyway), so that a desktop without one never loads the
// module only to hear that nobody owns the name.
bool secretServiceOnBus()
{
    const QString service = QStringLiteral("org.freedesktop.secrets");
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return false;
    const QDBusReply<bool> registered = bus->isServiceRegistered(service);
    if (!registered.isValid() || registered.value())
        return true; // a bus that does not say is asked through the module, as before
    const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
    return !activatable.isValid() || activatable.value().contains(service);
}

// The names this program has stored secrets under (never the secrets), kept beside the printing
// preferences so that a lookup of a name never stored answers without loading the module. The
// list may name more than the store holds (a store that failed, an item the user deleted in the
// keyring application: dropped at the next lookup of it), never less: a name is listed before its
// secret is stored. While there is no list (first use, or one written by a program that stored
// before the list existed) the store's own items are listed once and the list is made from them.
// The file: {"version": 1, "names": [name, ...]}.
const QString kNamesKey = QStringLiteral("names");

std::shared_ptr<HXFileStore> nameIndex()
{
    static const HXFileStore::Codec codec{
        [](const QByteArray &bytes, QVariant *value, QString *error) {
            bool ok = true;
            *value = bytes.trimmed().isEmpty() ? QVariant() : QVariant(HXPropertyList::deserialize(bytes, &ok, error));
            return ok;
        },
        [](const QVariant &value) { return HXPropertyList::serialize(value.toMap()); }};
    static const std::shared_ptr<HXFileStore> store = HXFileStore::open(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1String("/fendrel/secure-store-names.json"),
        codec);
    return store;
}

// The listed names; false when there is no usable list yet.
bool listedNames(QStringList *names)
{
    const QVariant value = nameIndex()->value();
    const QVariantMap map = value.toMap();
    if (value.metaType().id() != QMetaType::QVariantMap || !map.contains(kNamesKey))
        return false;
    *names = map.value(kNamesKey).toStringList();
    return true;
}

// Adds (or drops) one name, against the list as it is when written: other processes' names stay.
// Without a list nothing is written: a list made of one name would hide the store's other items.
void listName(const QString &name, bool listed)
{
    nameIndex()->update([name, listed](QVariant &value) {
        if (!value.toMap().contains(kNamesKey))
            return;
        QVariantMap map = HXFileStore::takeMap(value);
        QStringList names = map.value(kNamesKey).toStringList();
        names.removeAll(name);
        if (listed)
            names.append(name);
        map.insert(QStringLiteral("version"), 1);
        map.insert(kNamesKey, names);
        value = map;
    });
}

// Makes the list from the store's own items, when there is none yet. False when the store could
// not be asked (the list stays missing, and the store is asked again next time).
bool listStoredNames(const SecretService &service)
{
    char **found = nullptr;
    if (HXSecureStore::Status(service.names(&found)) != HXSecureStore::Status::Ok)
        return false;
    QStringList names;
    for (char **n = found; n && *n; ++n)
        names.append(QString::fromUtf8(*n));
    service.releaseNames(found);
    nameIndex()->update([names](QVariant &value) {
        QVariantMap map = HXFileStore::takeMap(value);
        QStringList merged = map.value(kNamesKey).toStringList();
        for (const QString &n : names)
            if (!merged.contains(n))
                merged.append(n);
        map.insert(QStringLiteral("version"), 1);
        map.insert(kNamesKey, merged);
        value = map;
    });
    return true;
}

// What is known without the module: Unavailable without a Secret Service, NotFound for a name
// the list does not hold; Ok when the store must be asked.
HXSecureStore::Status knownWithoutModule(const QString &name)
{
    if (!secretServiceOnBus())
        return HXSecureStore::Status::Unavailable;
    QStringList names;
    if (listedNames(&names) && !names.contains(name))
        return HXSecureStore::Status::NotFound;
    return HXSecureStore::Status::Ok;
}

// On the store's worker: one request each to the Secret Service, waiting for its answer.
HXSecureStore::Status lookupNow(const QString &name, QString *secret)
{
    if (secret)
        secret->clear();
    if (const auto known = knownWithoutModule(name); known != HXSecureStore::Status::Ok)
        return known;
    const SecretService &service = secretService();
    if (!service.usable())
        return HXSecureStore::Status::Unavailable;
    QStringList names;
    if (!listedNames(&names) && listStoredNames(service) && listedNames(&names) && !names.contains(name))
        return HXSecureStore::Status::NotFound;
    char *found = nullptr;
    const auto status = HXSecureStore::Status(service.lookup(name.toUtf8().constData(), &found));
    if (found && secret)
        *secret = QString::fromUtf8(found);
    service.release(found);
    if (status == HXSecureStore::Status::NotFound)
        listName(name, false);
    return status;
}

HXSecureStore::Status storeNow(const QString &name, const QString &secret, const QString &label)
{
    if (!secretServiceOnBus())
        return HXSecureStore::Status::Unavailable;
    const SecretService &service = secretService();
    if (!service.usable())
        return HXSecureStore::Status::Unavailable;
    // Listed first: a name listed without its secret costs a lookup, a secret stored without its
    // name would be forgotten. A missing list is made first, or the new name would stand alone in it.
    QStringList names;
    if (listedNames(&names) || listStoredNames(service))
        listName(name, true);
    QByteArray value = secret.toUtf8();
    const auto status = HXSecureStore::Status(
        service.store(name.toUtf8().constData(), value.constData(), label.toUtf8().constData()));
    value.fill('\0');
    return status;
}

HXSecureStore::Status clearNow(const QString &name)
{
    if (const auto known = knownWithoutModule(name); known != HXSecureStore::Status::Ok)
        return known;
    const SecretService &service = secretService();
    if (!service.usable())
        return HXSecureStore::Status::Unavailable;
    const auto status = HXSecureStore::Status(service.clear(name.toUtf8().constData()));
    if (status != HXSecureStore::Status::Unavailable)
        listName(name, false);
    return status;
}

// Runs `request` on the store's worker and hands its answer to `answer` on the main thread,
// unless `context` (when one was given) is gone by then. Without a session bus the answer is
// Unavailable at once, as the synchronous calls give it, but still on a later turn.
template<typename Result>
void ask(QObject *context, std::function<Result()> request, std::function<void(Result)> answer, Result unavailable)
{
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    auto deliver = [guard, hasContext, answer = std::move(answer)](Result result) {
        hxDispatchMain(nullptr, [guard, hasContext, answer, result = std::move(result)] {
            if (answer && (!hasContext || guard))
                answer(result);
        });
    };
    if (!sessionBusReachable()) {
        deliver(std::move(unavailable));
        return;
    }
    storeQueue()->async([request = std::move(request), deliver = std::move(deliver)] { deliver(request()); });
}

} // namespace

namespace HXSecureStore {

// The synchronous calls queue behind the asynchronous ones given before them, and wait.
Status copySecret(const QString &name, QString *secret)
{
    if (secret)
        secret->clear();
    if (!sessionBusReachable())
        return Status::Unavailable;
    Status status = Status::Unavailable;
    storeQueue()->sync([&] { status = lookupNow(name, secret); });
    return status;
}

Status setSecret(const QString &name, const QString &secret, const QString &label)
{
    if (!sessionBusReachable())
        return Status::Unavailable;
    Status status = Status::Unavailable;
    storeQueue()->sync([&] { status = storeNow(name, secret, label); });
    return status;
}

Status removeSecret(const QString &name)
{
    if (!sessionBusReachable())
        return Status::Unavailable;
    Status status = Status::Unavailable;
    storeQueue()->sync([&] { status = clearNow(name); });
    return status;
}

void copySecretAsync(const QString &name, QObject *context, std::function<void(Status, const QString &)> done)
{
    copySecretOrStoreAsync(name, QString(), QString(), context, [done = std::move(done)](Status found, const QString &secret, Status) {
        if (done)
            done(found, secret);
    });
}

void copySecretOrStoreAsync(const QString &name, const QString &fallback, const QString &label, QObject *context,
                            std::function<void(Status, const QString &, Status)> done)
{
    struct Answer {
        Status found = Status::Unavailable;
        QString secret;
        Status stored = Status::Unavailable;
    };
    ask<Answer>(
        context,
        [name, fallback, label] {
            Answer answer;
            answer.found = lookupNow(name, &answer.secret);
            if ((answer.found != Status::Ok || answer.secret.isEmpty()) && !fallback.isEmpty())
                answer.stored = storeNow(name, fallback, label);
            return answer;
        },
        [done = std::move(done)](const Answer &answer) {
            if (done)
                done(answer.found, answer.secret, answer.stored);
        },
        Answer{});
}

void setSecretAsync(const QString &name, const QString &secret, const QString &label, QObject *context,
                    std::function<void(Status)> done)
{
    ask<Status>(
        context, [name, secret, label] { return storeNow(name, secret, label); },
        [done = std::move(done)](Status status) {
            if (done)
                done(status);
        },
        Status::Unavailable);
}

} // namespace HXSecureStore
