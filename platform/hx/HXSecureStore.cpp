#include "HXSecureStore.h"

#include "HXDispatch.h"
#include "HXLog.h"
#include "HXModule.h"
#include "HXSecretService.h"

#include <QByteArray>
#include <QFileInfo>
#include <QPointer>

namespace {

// The Secret Service module, loaded on the store's worker the first time a secret is asked for:
// a process that never stores one maps none of libsecret's libraries.
struct SecretService {
    decltype(&hxSecretServiceLookup) lookup = nullptr;
    decltype(&hxSecretServiceStore) store = nullptr;
    decltype(&hxSecretServiceClear) clear = nullptr;
    decltype(&hxSecretServiceFree) release = nullptr;
    bool usable() const { return lookup && store && clear && release; }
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

// On the store's worker: one request each to the Secret Service, waiting for its answer.
HXSecureStore::Status lookupNow(const QString &name, QString *secret)
{
    if (secret)
        secret->clear();
    const SecretService &service = secretService();
    if (!service.usable())
        return HXSecureStore::Status::Unavailable;
    char *found = nullptr;
    const auto status = HXSecureStore::Status(service.lookup(name.toUtf8().constData(), &found));
    if (found && secret)
        *secret = QString::fromUtf8(found);
    service.release(found);
    return status;
}

HXSecureStore::Status storeNow(const QString &name, const QString &secret, const QString &label)
{
    const SecretService &service = secretService();
    if (!service.usable())
        return HXSecureStore::Status::Unavailable;
    QByteArray value = secret.toUtf8();
    const auto status = HXSecureStore::Status(
        service.store(name.toUtf8().constData(), value.constData(), label.toUtf8().constData()));
    value.fill('\0');
    return status;
}

HXSecureStore::Status clearNow(const QString &name)
{
    const SecretService &service = secretService();
    if (!service.usable())
        return HXSecureStore::Status::Unavailable;
    return HXSecureStore::Status(service.clear(name.toUtf8().constData()));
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
