#include "JWRememberedJobSecret.h"

#include "model/HXPrinterWrapper.h"
#include "platform/hx/HXObservationToken.h"
#include "platform/hx/HXPrintInfo.h"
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

QString JWRememberedJobSecretName(const QString &key, const QString &printerID)
{
    return printerID.isEmpty() ? QString() : key + QLatin1Char('/') + printerID;
}

QString JWRememberedJobSecretName(const QString &key, const std::shared_ptr<HXPrintInfo> &printInfo)
{
    const auto printer = printInfo ? printInfo->currentPrinter() : nullptr;
    if (!printer)
        return {};
    // The queue names the printer; a printer found nearby but not yet a queue goes by its name.
    const QString id = printer->printerID();
    return JWRememberedJobSecretName(key, id.isEmpty() ? printer->name() : id);
}

namespace {

// Lives with the row it reads for: asks again at each printer switch, and knows which answer
// is for the printer current now.
class RememberedSecretFollower : public QObject {
public:
    RememberedSecretFollower(const QString &key, const std::shared_ptr<HXPrintInfo> &printInfo, QObject *context,
                             std::function<void(const QString &)> done)
        : QObject(context), m_key(key), m_printInfo(printInfo), m_done(std::move(done))
    {
        QPointer<RememberedSecretFollower> self(this);
        m_token = printInfo->observe(QStringLiteral("currentPrinter"), [self] {
            if (self)
                self->ask();
        });
    }

    void ask()
    {
        const quint64 asked = ++m_asked;
        const QString name = JWRememberedJobSecretName(m_key, m_printInfo.lock());
        if (name.isEmpty()) {
            // On a later turn, as an answer of the store's would come.
            QMetaObject::invokeMethod(this, [this, asked] { answer(asked, QString()); }, Qt::QueuedConnection);
            return;
        }
        HXSecureStore::copySecretAsync(name, this, [this, asked](HXSecureStore::Status status, const QString &secret) {
            answer(asked, status == HXSecureStore::Status::Ok ? secret : QString());
        });
    }

private:
    void answer(quint64 asked, const QString &secret)
    {
        if (asked == m_asked && m_done)
            m_done(secret);
    }

    QString m_key;
    std::weak_ptr<HXPrintInfo> m_printInfo;
    std::function<void(const QString &)> m_done;
    HXObservationToken m_token;
    quint64 m_asked = 0;
};

} // namespace

void JWFollowRememberedJobSecret(const QString &key, const QString &label, const std::shared_ptr<HXPrintInfo> &printInfo,
                                 QObject *context, std::function<void(const QString &)> done)
{
    if (!printInfo || !context)
        return;
    // An older panel's value, one for every printer, is no printer's: it still leaves the plain
    // preferences (it is a secret) for the store, where none of the rows offers it.
    if (RXBCopyPrintingPref(key).isValid())
        JWCopyRememberedJobSecret(key, label, nullptr, nullptr);
    (new RememberedSecretFollower(key, printInfo, context, std::move(done)))->ask();
}

void JWRememberJobSecret(const QString &key, const std::shared_ptr<HXPrintInfo> &printInfo, const QString &secret,
                         const QString &label, QObject *context, std::function<void(HXSecureStore::Status)> done)
{
    const QString name = JWRememberedJobSecretName(key, printInfo);
    if (!name.isEmpty())
        HXSecureStore::setSecretAsync(name, secret, label, context, std::move(done));
}
