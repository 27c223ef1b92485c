/*
 * Keeps a list of printer records in a JSON file and answers queries on it. The queries read the
 * file afresh and cache nothing, so a change made by another process shows at the next call.
 * Adding a printer first checks that the file can be used, then merges the record inside the
 * store's update step, and last flags the printer and posts the notification. Nothing is flagged
 * or posted when the save fails.
 */
#include "KQDefaults.h"
#include "KQConstants.h"
#include "KQPrinter.h"

#include "hx/HXLog.h"
#include "hx/HXNotificationCenter.h"
#include "printing/JWStore.h"

namespace {

const QString kPrintersKey = QStringLiteral("printers");

// The stored records of a readable file; *usable is false when the file must be left alone.
QVariantList storedRecords(bool *usable)
{
    bool damaged = false;
    // A file that reads as no value counts as an empty list, while a value that is not a map makes
    // the file unusable, so that its content is not overwritten.
    const QVariant value = JWStore::read(KQDefaults::NimboltPrintersPath(), &damaged);
    *usable = !damaged && (!value.isValid() || value.typeId() == QMetaType::QVariantMap);
    if (!*usable)
        return {};
    return value.toMap().value(kPrintersKey).toList();
}

} // namespace

QString KQDefaults::NimboltPrintersPath()
{
    return JWStore::userConfigPath(QStringLiteral("nimbolt-printers.json"));
}

std::vector<std::shared_ptr<KQNimboltPrinter>> KQDefaults::NimboltPrinters()
{
    bool usable = false;
    std::vector<std::shared_ptr<KQNimboltPrinter>> records;
    for (const QVariant &item : storedRecords(&usable)) {
        if (auto record = KQNimboltPrinter::fromVariantMap(item.toMap()))
            records.push_back(std::move(record));
    }
    return records;
}

// Parses the whole file at each call; to test many UUIDs, fetch NimboltPrinters() once, as the
// browser's report() does.
bool KQDefaults::isNimboltPrinterUUID(const QString &uuid)
{
    if (uuid.trimmed().isEmpty())
        return false;
    for (const auto &record : NimboltPrinters()) {
        if (record->uuid().compare(uuid.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool KQDefaults::addPrinterToNimbolt(const std::shared_ptr<KQPrinter> &printer, const QString &displayName)
{
    if (!printer || printer->uuid().trimmed().isEmpty() || !printer->nearbyURL().isValid()
        || printer->nearbyURL().isEmpty())
        return false;
    const QString path = NimboltPrintersPath();
    bool usable = false;
    storedRecords(&usable);
    if (!usable) {
        qCWarning(lcFendrelDiscovery, "%s: %s is damaged; the account printer list is left as it is",
                  HX_METHOD, qPrintable(path));
        return false;
    }

    const QString uuid = printer->uuid().trimmed();
    // User info is stripped so that no user name or password from the URL lands in the readable
    // file.
    const QString url = printer->nearbyURL().toString(QUrl::FullyEncoded | QUrl::RemoveUserInfo);
    const QString name = displayName.isEmpty() ? printer->displayName() : displayName;
    // The edit runs again against the file when it is written: it takes its time stamp with it.
    const QDateTime used = QDateTime::currentDateTimeUtc();
    const bool written = JWStore::update(path, [uuid, url, name, used](QVariant &value) {
        // Another process may have damaged or replaced the file since the check above.
        if (value.isValid() && value.typeId() != QMetaType::QVariantMap)
            return;
        QVariantMap top = value.toMap();
        QVariantList records = top.value(kPrintersKey).toList();
        // Works on the raw items, so the other records keep their place and any fields unknown
        // here.
        auto match = std::find_if(records.begin(), records.end(), [&](const QVariant &item) {
            return item.toMap().value(QStringLiteral("uuid")).toString().compare(uuid, Qt::CaseInsensitive) == 0;
        });
        std::shared_ptr<KQNimboltPrinter> old = match == records.end() ? nullptr : KQNimboltPrinter::fromVariantMap(match->toMap());
        QStringList urls = old ? old->printerURLs() : QStringList();
        // Puts the current URL first without a duplicate and keeps five at most: adding C to A, B,
        // C, D, E gives C, A, B, D, E, and adding F gives F, A, B, C, D.
        urls.removeAll(url);
        urls.prepend(url);
        while (urls.size() > 5)
            urls.removeLast();
        // An existing record keeps its own spelling of the UUID, and its old name when there is no
        // new one.
        const KQNimboltPrinter record(old ? old->uuid() : uuid, urls, name.isEmpty() && old ? old->displayName() : name,
                                      used);
        if (match == records.end())
            records.append(record.toVariantMap());
        else
            *match = record.toVariantMap();
        top.insert(kPrintersKey, records);
        value = top;
    });
    if (!written) {
        qCWarning(lcFendrelDiscovery, "%s: cannot save the account printer list to %s", HX_METHOD, qPrintable(path));
        return false;
    }
    printer->setNimboltPrinter(true);
    QVariantMap userInfo;
    userInfo.insert(KQPrinterKey, QVariant::fromValue(printer));
    HXNotificationCenter::defaultCenter().postNotification(KQNimboltPrintersChangedNotification, nullptr, userInfo);
    return true;
}
