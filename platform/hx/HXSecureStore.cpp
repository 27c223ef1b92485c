// libsecret's headers come first: glib names struct members "signals", which Qt defines away.
#include <libsecret/secret.h>

#include "HXSecureStore.h"

#include "HXDispatch.h"
#include "HXLog.h"

#include <QByteArray>
#include <QFileInfo>
#include <QPointer>

namespace {

const SecretSchema *schema()
{
    static const SecretSchema s = {
        "com.zelto.printing.private.Fendrel",
        SECRET_SCHEMA_NONE,
        {
            {"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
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

// Logs why the store could not be used: the error's domain and code only, never its text (which
// may quote the request).
void logFailure(const char *what, GError *error)
{
    if (!error)
        return;
    qCWarning(lcFendrelPlatform, "HXSecureStore: %s failed (%s %d); nothing is remembered", what,
              g_quark_to_string(error->domain), error->code);
    g_error_free(error);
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
    GError *error = nullptr;
    const QByteArray key = name.toUtf8();
    gchar *found = secret_password_lookup_sync(schema(), nullptr, &error, "name", key.constData(), nullptr);
    if (error) {
        logFailure("lookup", error);
        return HXSecureStore::Status::Unavailable;
    }
    if (!found)
        return HXSecureStore::Status::NotFound;
    if (secret)
        *secret = QString::fromUtf8(found);
    secret_password_free(found);
    return HXSecureStore::Status::Ok;
}

HXSecureStore::Status storeNow(const QString &name, const QString &secret, const QString &label)
{
    GError *error = nullptr;
    const QByteArray key = name.toUtf8();
    QByteArray value = secret.toUtf8();
    const QByteArray shown = label.toUtf8();
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, shown.constData(),
                                                       value.constData(), nullptr, &error, "name", key.constData(),
                                                       nullptr);
    value.fill('\0');
    if (error) {
        logFailure("store", error);
        return HXSecureStore::Status::Unavailable;
    }
    return stored ? HXSecureStore::Status::Ok : HXSecureStore::Status::Unavailable;
}

HXSecureStore::Status clearNow(const QString &name)
{
    GError *error = nullptr;
    const QByteArray key = name.toUtf8();
    const gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "name", key.constData(), nullptr);
    if (error) {
        logFailure("removal", error);
        return HXSecureStore::Status::Unavailable;
    }
    return removed ? HXSecureStore::Status::Ok : HXSecureStore::Status::NotFound;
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
