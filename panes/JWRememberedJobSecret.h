// What the job security rows remember for the next panel (the PIN, the account ID): read from the
// user's secure credential store without holding up the window. An older panel kept these in the
// plain preferences: such a value moves into the secure store, and leaves the preferences only
// once the store has taken it.
//
// What the user typed is remembered for the printer it was typed for: an account ID or PIN is
// billed or checked by that printer alone, and another printer would be sent a value the user
// never gave it. An entry of the older panels, one for all printers, is offered to none.
#pragma once

#include "platform/hx/HXSecureStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class HXPrintInfo;

// The value remembered under key (the secure store's, else an older preference's; empty when none
// is known), handed to `done` on the main thread unless `context` is gone by then. `label` names
// the item in the desktop's keyring application should an old preference move there.
void JWCopyRememberedJobSecret(const QString &key, const QString &label, QObject *context,
                               std::function<void(const QString &value)> done);

// The secure-store name of what is remembered under key for one printer (its queue); empty for
// no printer.
QString JWRememberedJobSecretName(const QString &key, const QString &printerID);
// The same for the print info's current printer.
QString JWRememberedJobSecretName(const QString &key, const std::shared_ptr<HXPrintInfo> &printInfo);

// What is remembered under key for the print info's current printer, handed to `done` now (on a
// later turn) and again for each printer the print info comes to, for as long as `context` lives.
// An answer for a printer that is no longer the current one is dropped; no printer gives "".
// The older panels' single value still leaves the plain preferences for the secure store.
void JWFollowRememberedJobSecret(const QString &key, const QString &label, const std::shared_ptr<HXPrintInfo> &printInfo,
                                 QObject *context, std::function<void(const QString &value)> done);

// Remembers secret under key for the print info's current printer (nothing without a printer).
void JWRememberJobSecret(const QString &key, const std::shared_ptr<HXPrintInfo> &printInfo, const QString &secret,
                         const QString &label, QObject *context = nullptr,
                         std::function<void(HXSecureStore::Status status)> done = nullptr);
