#include "JWRememberedJobSecret.h"

#include "platform/hx/HXSecureStore.h"
#include "platform/printing/JWPreferences.h"

#include <QPointer>

void JWCopyRememberedJobSecret(const QString &key, const QString &label, QObject *context,
                               std::function<void(const QString &)> done)
{
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    HXSecureStore::copySecretAsync(key, nullptr, [key, label, guard, hasContext, done = std::move(done)](HXSecureStore::Status status,
                                                                                                       const QString &secret) {
        const auto answer = [&](const QString &value) {
            if (done && (!hasContext || guard))
                done(value);
        };
        if (status == HXSecureStore::Status::Ok && !secret.isEmpty()) {
            answer(secret);
            return;
        }
        const QString plain = RXBCopyStringPrintingPref(key).toString();
        if (!plain.isEmpty())
            HXSecureStore::setSecretAsync(key, plain, label, nullptr, [key](HXSecureStore::Status stored) {
                if (stored == HXSecureStore::Status::Ok)
                    RXBSetPrintingPref(key, QVariant());
            });
        answer(plain);
    });
}
