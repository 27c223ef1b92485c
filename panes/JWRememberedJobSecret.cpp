#include "JWRememberedJobSecret.h"

#include "platform/hx/HXSecureStore.h"
#include "platform/printing/JWPreferences.h"

#include <QPointer>

void JWCopyRememberedJobSecret(const QString &key, const QString &label, QObject *context,
                               std::function<void(const QString &)> done)
{
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    // The old preference goes with the lookup, so that the store takes it before anything the
    // user sets meanwhile (which would otherwise be overwritten by it).
    const QString plain = RXBCopyStringPrintingPref(key).toString();
    HXSecureStore::copySecretOrStoreAsync(
        key, plain, label, nullptr,
        [key, plain, guard, hasContext, done = std::move(done)](HXSecureStore::Status found, const QString &secret,
                                                                 HXSecureStore::Status stored) {
            const bool remembered = found == HXSecureStore::Status::Ok && !secret.isEmpty();
            if (!remembered && stored == HXSecureStore::Status::Ok)
                RXBSetPrintingPref(key, QVariant());
            if (done && (!hasContext || guard))
                done(remembered ? secret : plain);
        });
}
