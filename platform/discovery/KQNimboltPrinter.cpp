/*
 * Turns a printer record into the map kept in the store and back, and works out two comparable
 * address texts when the record is built. Both directions rely on the same four keys, so a change
 * in one method needs the same change in the other.
 */
#include "KQNimboltPrinter.h"

#include <QUrl>

KQNimboltPrinter::KQNimboltPrinter(QString uuid, QStringList printerURLs, QString displayName, QDateTime lastUsedDate)
    : m_uuid(std::move(uuid)), m_printerURLs(std::move(printerURLs)), m_displayName(std::move(displayName)),
      m_lastUsedDate(std::move(lastUsedDate))
{
    // Reads the member, because the parameter has been moved from by now.
    const QUrl url = m_printerURLs.isEmpty() ? QUrl() : QUrl(m_printerURLs.first());
    if (url.isEmpty())
        return;
    m_addressText = url.toString(QUrl::FullyEncoded);
    m_bareAddressText = url.adjusted(QUrl::RemovePort | QUrl::RemoveQuery | QUrl::RemoveFragment
                                     | QUrl::RemoveUserInfo).toString(QUrl::FullyEncoded);
}

QVariantMap KQNimboltPrinter::toVariantMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("uuid"), m_uuid);
    map.insert(QStringLiteral("printerURLs"), m_printerURLs);
    map.insert(QStringLiteral("displayName"), m_displayName);
    if (m_lastUsedDate.isValid())
        map.insert(QStringLiteral("lastUsedDate"), m_lastUsedDate.toUTC().toString(Qt::ISODateWithMs));
    return map;
}

std::shared_ptr<KQNimboltPrinter> KQNimboltPrinter::fromVariantMap(const QVariantMap &map)
{
    const QString uuid = map.value(QStringLiteral("uuid")).toString().trimmed();
    if (uuid.isEmpty())
        return nullptr;
    QStringList urls;
    const QVariant stored = map.value(QStringLiteral("printerURLs"));
    // A lone string is taken as a list of one URL.
    if (stored.typeId() == QMetaType::QString) {
        urls.append(stored.toString());
    } else {
        for (const QVariant &url : stored.toList()) {
            if (!url.toString().isEmpty())
                urls.append(url.toString());
        }
    }
    // A missing or unreadable date gives an invalid QDateTime, which toVariantMap() leaves out
    // again instead of storing an empty string.
    const QDateTime lastUsed = QDateTime::fromString(map.value(QStringLiteral("lastUsedDate")).toString(), Qt::ISODateWithMs);
    return std::make_shared<KQNimboltPrinter>(uuid, urls, map.value(QStringLiteral("displayName")).toString(), lastUsed);
}
