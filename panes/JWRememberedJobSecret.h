// What the job security rows remember for the next panel (the PIN, the account ID): read from the
// user's secure credential store without holding up the window. An older panel kept these in the
// plain preferences: such a value moves into the secure store, and leaves the preferences only
// once the store has taken it.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The value remembered under key (the secure store's, else an older preference's; empty when none
// is known), handed to `done` on the main thread unless `context` is gone by then. `label` names
// the item in the desktop's keyring application should an old preference move there.
void JWCopyRememberedJobSecret(const QString &key, const QString &label, QObject *context,
                               std::function<void(const QString &value)> done);
