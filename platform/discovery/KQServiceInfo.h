// What DNS-SD resolution gives for one instance of a printer service, and the translation of it
// (and of an IPP attribute reply) into a KQPrinter. Private to the discovery library.
#pragma once

#include "KQPrinter.h"

#include <avahi-common/address.h>
#include <avahi-common/strlst.h>

#include <chrono>

struct KQServiceInfo {
    QString name;
    QString type;         // "_ipp._tcp" or "_ipps._tcp"
    QString domain;
    QString hostName;
    QString address;      // numeric, IPv6 link-local with "%<interface>"
    bool ipv6 = false;
    int port = 0;
    int interfaceIndex = 0;
    QVariantMap txt;
};

inline const QString kKQIPPType = QStringLiteral("_ipp._tcp");
inline const QString kKQIPPSType = QStringLiteral("_ipps._tcp");

QVariantMap KQTxtRecordToMap(AvahiStringList *txt);
QString KQFormatAddress(const AvahiAddress *address, int interfaceIndex);
// Case-insensitive TXT lookup (DNS-SD keys are case-insensitive).
QString KQTxtValue(const QVariantMap &txt, const QString &key);
// Lower is better: secure before plain, IPv4 before IPv6, then the lower interface index.
int KQServiceRank(const KQServiceInfo &info);
std::shared_ptr<KQPrinter> KQPrinterFromService(const KQServiceInfo &info);

// Asks the printer at `uri` for its description with IPP Get-Printer-Attributes, connecting to
// `connectHost` (an address already resolved) or to the URI's own host; gives up at `deadline`.
// Blocks: call it on a worker thread.
std::shared_ptr<KQPrinter> KQQueryPrinterAttributes(const QUrl &uri, const QString &connectHost,
                                                    std::chrono::steady_clock::time_point deadline);
