// The user's secure credential store: the desktop's Secret Service (through libsecret), holding
// small secrets such as a job PIN under a name of the program's own. Without a Secret Service on
// the session bus (or without a session bus) nothing is stored and lookups find nothing: callers
// carry on without remembering. Secrets never reach the log.
//
// The store is asked only when it may hold something: the names stored under (never the secrets)
// are listed in $XDG_CONFIG_HOME/fendrel/secure-store-names.json, so a lookup of a name never
// stored, or any call on a desktop whose bus has no Secret Service, answers without loading the
// Secret Service module (libsecret) at all.
//
// Each call is one request on the local session bus; no session bus is ever started for it. A
// Secret Service may be slow or hung (a keyring waiting for its unlock prompt, a stopped daemon),
// so the window asks through the asynchronous calls: they run one after the other, in the order
// given, on a worker of the store's own, and answer on the main thread. The synchronous calls
// queue behind those given before them and wait for their own answer: they are for tools and
// tests, never for the main thread of a window.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace HXSecureStore {

enum class Status {
    Ok,          // stored, found or removed
    NotFound,    // the store answered and holds nothing under that name
    Unavailable, // no Secret Service (or it refused, or the collection is locked)
};

// The secret stored under name for this program, in *secret (empty unless Ok).
Status copySecret(const QString &name, QString *secret);
// Stores secret under name, replacing what was there; label is what the desktop's keyring
// application shows for the item.
Status setSecret(const QString &name, const QString &secret, const QString &label);
// Removes the item stored under name (NotFound when there was none).
Status removeSecret(const QString &name);

// As copySecret and setSecret, answered on the main thread by `done` (dropped when `context` is
// gone by then; always on a later turn of the event loop, never before the call returns).
void copySecretAsync(const QString &name, QObject *context, std::function<void(Status status, const QString &secret)> done);
void setSecretAsync(const QString &name, const QString &secret, const QString &label, QObject *context = nullptr,
                    std::function<void(Status status)> done = nullptr);
// As copySecretAsync; when the store finds nothing under name and `fallback` is not empty, the
// fallback is stored there in the same request, ahead of any request given later (`stored` is
// that store's status, Unavailable when none was tried).
void copySecretOrStoreAsync(const QString &name, const QString &fallback, const QString &label, QObject *context,
                            std::function<void(Status found, const QString &secret, Status stored)> done);

} // namespace HXSecureStore
