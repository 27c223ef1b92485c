// The user's secure credential store: the desktop's Secret Service (through libsecret), holding
// small secrets such as a job PIN under a name of the program's own. Without a Secret Service on
// the session bus (or without a session bus) nothing is stored and lookups find nothing: callers
// carry on without remembering. Secrets never reach the log.
//
// Main thread. Each call is one request on the local session bus; no session bus is ever started
// for it.
#pragma once

#include <QString>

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

} // namespace HXSecureStore
