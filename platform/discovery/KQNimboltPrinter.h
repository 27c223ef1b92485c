// One record of the user's account printer list: which printer (its UUID), where it was last
// reached, the name the user knows it by and when it was last printed to. A value held through
// std::shared_ptr; KQDefaults hands out fresh copies.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class KQNimboltPrinter {
public:
    KQNimboltPrinter(QString uuid, QStringList printerURLs, QString displayName, QDateTime lastUsedDate);

    QString uuid() const { return m_uuid; }
    // Where the printer was reached, most recent first; lookups use the first one.
    QStringList printerURLs() const { return m_printerURLs; }
    QString displayName() const { return m_displayName; }
    QDateTime lastUsedDate() const { return m_lastUsedDate; }
    // The first URL in full normal form (QUrl::FullyEncoded), and the same without port, query,
    // fragment and user: what a queue's device URI is compared with. Made once, since every
    // queue of a list is compared with every record at each rebuild. Empty without a URL.
    QString addressText() const { return m_addressText; }
    QString bareAddressText() const { return m_bareAddressText; }

    // The stored form (a JSON object), and back; nullptr when the map holds no UUID.
    QVariantMap toVariantMap() const;
    static std::shared_ptr<KQNimboltPrinter> fromVariantMap(const QVariantMap &map);

private:
    QString m_uuid;
    QStringList m_printerURLs;
    QString m_displayName;
    QDateTime m_lastUsedDate;
    QString m_addressText, m_bareAddressText;
};
