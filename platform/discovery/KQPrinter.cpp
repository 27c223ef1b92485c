/*
 * Turns what DNS-SD says about a service into a KQPrinter. The TXT record is first copied into a
 * map and the address into text; KQPrinterFromService() then reads the map through KQTxtValue(),
 * builds the URI and returns the finished printer. KQServiceRank() orders several sightings of one
 * printer, so that a caller can pick the one to convert.
 */
#include "KQPrinter.h"
#include "KQServiceInfo.h"

#include <avahi-common/malloc.h>

#include <net/if.h>

KQPrinter::KQPrinter(Description description)
    : m_d(std::move(description)), m_nimbolt(m_d.isNimboltPrinter)
{
}

bool KQPrinter::isDriverless() const
{
    if (m_d.documentFormats.isEmpty())
        return true;
    static const QStringList driverless = {QStringLiteral("image/pwg-raster"), QStringLiteral("image/urf"),
                                           QStringLiteral("application/pdf")};
    for (const QString &format : m_d.documentFormats) {
        // Formats split from a comma-separated list may still have spaces around them, hence
        // trimmed().
        if (driverless.contains(format.trimmed(), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QVariantMap KQTxtRecordToMap(AvahiStringList *txt)
{
    QVariantMap map;
    for (AvahiStringList *item = txt; item; item = avahi_string_list_get_next(item)) {
        char *key = nullptr;
        char *value = nullptr;
        size_t size = 0;
        if (avahi_string_list_get_pair(item, &key, &value, &size) != 0)
            continue;
        // Values are meant to be UTF-8 text; a key without "=" is a boolean flag that is present.
        map.insert(QString::fromUtf8(key), value ? QString::fromUtf8(value, qsizetype(size)) : QString());
        // Avahi allocated the pair, so it goes back through avahi_free(); the map holds its own
        // copies by now.
        avahi_free(key);
        avahi_free(value);
    }
    return map;
}

QString KQFormatAddress(const AvahiAddress *address, int interfaceIndex)
{
    if (!address)
        return {};
    char text[AVAHI_ADDRESS_STR_MAX];
    if (!avahi_address_snprint(text, sizeof text, address))
        return {};
    QString result = QString::fromLatin1(text);
    // A link-local IPv6 address is only reachable through the interface it was seen on.
    if (address->proto == AVAHI_PROTO_INET6 && result.startsWith(QLatin1String("fe80:"), Qt::CaseInsensitive)) {
        char name[IF_NAMESIZE];
        if (interfaceIndex > 0 && if_indextoname(unsigned(interfaceIndex), name))
            result += QLatin1Char('%') + QString::fromLatin1(name);
    }
    return result;
}

// TXT keys are case-insensitive, so the map is searched rather than looked up. A missing key and a
// flag without a value both give an empty string; a caller that must tell them apart has to check
// the keys itself.
QString KQTxtValue(const QVariantMap &txt, const QString &key)
{
    for (auto it = txt.cbegin(); it != txt.cend(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return {};
}

// Lower is better: type first, then IPv4 before IPv6, then the interface index, capped so that it
// cannot spill into the next class. IPPS over IPv6 on interface 3 gives 100003 and beats IPP over
// IPv4 on interface 2 with 200002.
int KQServiceRank(const KQServiceInfo &info)
{
    int rank = info.type == kKQIPPSType ? 0 : 2;
    if (info.ipv6)
        rank += 1;
    return rank * 100000 + qBound(0, info.interfaceIndex, 99999);
}

std::shared_ptr<KQPrinter> KQPrinterFromService(const KQServiceInfo &info)
{
    if (info.address.isEmpty() || info.port <= 0)
        return nullptr;
    KQPrinter::Description d;
    d.displayName = info.name;
    d.serviceName = info.name;
    d.serviceType = info.type;
    d.domain = info.domain;
    d.hostName = info.hostName;
    d.txtRecord = info.txt;
    d.location = KQTxtValue(info.txt, QStringLiteral("note"));
    d.uuid = KQTxtValue(info.txt, QStringLiteral("UUID"));
    d.makeAndModel = KQTxtValue(info.txt, QStringLiteral("ty"));
    const QString admin = KQTxtValue(info.txt, QStringLiteral("adminurl"));
    if (!admin.isEmpty())
        d.adminURL = QUrl(admin);
    const QString pdl = KQTxtValue(info.txt, QStringLiteral("pdl"));
    d.documentFormats = pdl.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A URF key counts as a format even when pdl leaves it out. With neither, the list stays empty
    // and isDriverless() returns true.
    if (!KQTxtValue(info.txt, QStringLiteral("URF")).isEmpty() && !d.documentFormats.contains(QLatin1String("image/urf")))
        d.documentFormats.append(QStringLiteral("image/urf"));
    d.color = KQTxtValue(info.txt, QStringLiteral("Color")).compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
    d.duplex = KQTxtValue(info.txt, QStringLiteral("Duplex")).compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;

    // The resource path comes from "rp", without a leading slash; printers that leave it out
    // answer at the conventional one.
    const bool hasRP = info.txt.keys().contains(QStringLiteral("rp"), Qt::CaseInsensitive);
    // An rp that is present but empty is kept and leads to the path "/"; only a missing one takes
    // the default.
    QString rp = hasRP ? KQTxtValue(info.txt, QStringLiteral("rp")) : QStringLiteral("ipp/print");
    while (rp.startsWith(QLatin1Char('/')))
        rp.remove(0, 1);
    QUrl url;
    url.setScheme(info.type == kKQIPPSType ? QStringLiteral("ipps") : QStringLiteral("ipp"));
    url.setHost(info.address);
    url.setPort(info.port);
    url.setPath(QLatin1Char('/') + rp);
    if (!url.isValid())
        return nullptr;
    d.nearbyURL = url;
    return std::make_shared<KQPrinter>(std::move(d));
}
