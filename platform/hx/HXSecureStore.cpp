// libsecret's headers come first: glib names struct members "signals", which Qt defines away.
#include <libsecret/secret.h>

#include "HXSecureStore.h"

#include "HXLog.h"

#include <QByteArray>
#include <QFileInfo>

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

} // namespace

namespace HXSecureStore {

Status copySecret(const QString &name, QString *secret)
{
    if (secret)
        secret->clear();
    if (!sessionBusReachable())
        return Status::Unavailable;
    GError *error = nullptr;
    const QByteArray key = name.toUtf8();
    gchar *found = secret_password_lookup_sync(schema(), nullptr, &error, "name", key.constData(), nullptr);
    if (error) {
        logFailure("lookup", error);
        return Status::Unavailable;
    }
    if (!found)
        return Status::NotFound;
    if (secret)
        *secret = QString::fromUtf8(found);
    secret_password_free(found);
    return Status::Ok;
}

Status setSecret(const QString &name, const QString &secret, const QString &label)
{
    if (!sessionBusReachable())
        return Status::Unavailable;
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
        return Status::Unavailable;
    }
    return stored ? Status::Ok : Status::Unavailable;
}

Status removeSecret(const QString &name)
{
    if (!sessionBusReachable())
        return Status::Unavailable;
    GError *error = nullptr;
    const QByteArray key = name.toUtf8();
    const gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "name", key.constData(), nullptr);
    if (error) {
        logFailure("removal", error);
        return Status::Unavailable;
    }
    return removed ? Status::Ok : Status::NotFound;
}

} // namespace HXSecureStore
