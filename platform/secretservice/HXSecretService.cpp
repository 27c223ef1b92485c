// The desktop's Secret Service, in a module of its own that the secure store loads the first time
// it is used: libsecret (and the GIO and crypto libraries it brings) stays out of every process
// that never stores a secret.
// libsecret's headers come first: glib names struct members "signals", which Qt defines away.
#include <libsecret/secret.h>

#include "hx/HXLog.h"
#include "hx/HXSecretService.h"
#include "hx/HXSecureStore.h"

#include <cstdlib>
#include <cstring>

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

using Status = HXSecureStore::Status;

} // namespace

extern "C" {

int hxSecretServiceLookup(const char *name, char **secret)
{
    *secret = nullptr;
    GError *error = nullptr;
    gchar *found = secret_password_lookup_sync(schema(), nullptr, &error, "name", name, nullptr);
    if (error) {
        logFailure("lookup", error);
        return int(Status::Unavailable);
    }
    if (!found)
        return int(Status::NotFound);
    *secret = strdup(found);
    secret_password_free(found);
    return int(Status::Ok);
}

int hxSecretServiceStore(const char *name, const char *secret, const char *label)
{
    GError *error = nullptr;
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label, secret, nullptr,
                                                       &error, "name", name, nullptr);
    if (error) {
        logFailure("store", error);
        return int(Status::Unavailable);
    }
    return int(stored ? Status::Ok : Status::Unavailable);
}

int hxSecretServiceClear(const char *name)
{
    GError *error = nullptr;
    const gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "name", name, nullptr);
    if (error) {
        logFailure("removal", error);
        return int(Status::Unavailable);
    }
    return int(removed ? Status::Ok : Status::NotFound);
}

void hxSecretServiceFree(char *secret)
{
    if (!secret)
        return;
    std::memset(secret, 0, std::strlen(secret));
    std::free(secret);
}

int hxSecretServiceNames(char ***names)
{
    *names = nullptr;
    GError *error = nullptr;
    GList *items = secret_password_search_sync(schema(), SECRET_SEARCH_ALL, nullptr, &error, nullptr);
    if (error) {
        logFailure("listing", error);
        return int(Status::Unavailable);
    }
    const guint count = g_list_length(items);
    char **out = static_cast<char **>(std::calloc(count + 1, sizeof(char *)));
    guint n = 0;
    for (GList *i = items; i && out; i = i->next) {
        GHashTable *attributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(i->data));
        if (const auto *name = static_cast<const char *>(attributes ? g_hash_table_lookup(attributes, "name") : nullptr))
            out[n++] = strdup(name);
        if (attributes)
            g_hash_table_unref(attributes);
    }
    g_list_free_full(items, g_object_unref);
    if (!out)
        return int(Status::Unavailable);
    *names = out;
    return int(Status::Ok);
}

void hxSecretServiceFreeNames(char **names)
{
    for (char **n = names; n && *n; ++n)
        std::free(*n);
    std::free(names);
}

} // extern "C"
