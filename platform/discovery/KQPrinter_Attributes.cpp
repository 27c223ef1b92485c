// The IPP side of a lookup: a printer named by URI is asked for its own description.
#include "hx/HXLog.h"
#include "KQServiceInfo.h"

#include <cups/cups.h>
#include <cups/http.h>
#include <cups/ipp.h>

#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

// IPP_TAG_ZERO matches an attribute of whatever value type, so text, name, keyword and URI values
// all come through here. A missing attribute, one without values, or one whose value is not a
// string gives an empty QString.
QString attributeText(ipp_t *response, const char *name)
{
    ipp_attribute_t *attr = ippFindAttribute(response, name, IPP_TAG_ZERO);
    if (!attr || ippGetCount(attr) < 1)
        return {};
    const char *value = ippGetString(attr, 0, nullptr);
    return value ? QString::fromUtf8(value) : QString();
}

// Collects the string values in the order the printer sent them. A missing attribute gives an
// empty list, because the loop condition tests attr before asking for its count.
QStringList attributeTexts(ipp_t *response, const char *name)
{
    QStringList values;
    ipp_attribute_t *attr = ippFindAttribute(response, name, IPP_TAG_ZERO);
    for (int i = 0; attr && i < ippGetCount(attr); ++i) {
        if (const char *value = ippGetString(attr, i, nullptr))
            values.append(QString::fromUtf8(value));
    }
    return values;
}

// Keeps libcups waiting for a reply only until the lookup's deadline.
int stillInTime(http_t *, void *deadline)
{
    // libcups calls this when its time-out passes without data: 1 lets it go on waiting, 0 makes
    // it give up. The pointer refers to the deadline parameter of KQQueryPrinterAttributes, which
    // stays alive until the connection is closed.
    return Clock::now() < *static_cast<const Clock::time_point *>(deadline) ? 1 : 0;
}

} // namespace

// Blocks on the network, so it belongs on a worker thread. connectHost replaces only the address
// that is dialled; the request and the resulting description still use the host from the URI.
std::shared_ptr<KQPrinter> KQQueryPrinterAttributes(const QUrl &uri, const QString &connectHost,
                                                    Clock::time_point deadline)
{
    const QString scheme = uri.scheme().toLower();
    if ((scheme != QLatin1String("ipp") && scheme != QLatin1String("ipps")) || uri.host().isEmpty())
        return nullptr;
    const QByteArray host = (connectHost.isEmpty() ? uri.host() : connectHost).toUtf8();
    const int port = uri.port(631);
    QByteArray resource = uri.path(QUrl::FullyEncoded).toUtf8();
    if (resource.isEmpty())
        resource = "/";
    const QByteArray printerURI = uri.toString(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toUtf8();

    // The cast truncates, so less than one whole millisecond left also counts as expired, and no
    // connection is tried.
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (remaining <= 0)
        return nullptr;
    // An ipps URI insists on TLS, while ipp encrypts only if that is requested. The connect
    // time-out is the time left, capped at a minute: 5000 ms stays 5000, 90000 ms becomes 60000.
    http_t *http = httpConnect2(host.constData(), port, nullptr, AF_UNSPEC,
                                scheme == QLatin1String("ipps") ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED,
                                1, int(std::min<long long>(remaining, 60000)), nullptr);
    if (!http) {
        qCDebug(lcFendrelDiscovery, "KQPrinter::printerWithName: cannot reach %s: %s",
                qPrintable(uri.toString(QUrl::RemoveUserInfo)), cupsLastErrorString());
        return nullptr;
    }
    // Measured afresh because connecting has used up part of the time. The floor of 0.1 s keeps
    // the time-out positive even if the deadline has just passed.
    const double seconds = std::chrono::duration<double>(deadline - Clock::now()).count();
    httpSetTimeout(http, std::max(0.1, seconds), stillInTime, &deadline);

    static const char *const wanted[] = {
        "printer-name", "printer-info", "printer-location", "printer-uuid", "printer-make-and-model",
        "printer-more-info", "color-supported", "sides-supported", "document-format-supported",
        "printer-dns-sd-name",
    };
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerURI.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(sizeof wanted / sizeof wanted[0]), nullptr, wanted);
    // cupsDoRequest frees the request itself, so only the response is deleted below.
    ipp_t *response = cupsDoRequest(http, request, resource.constData());
    // Read straight away, since a later CUPS call on this thread may replace the last error.
    const ipp_status_t status = cupsLastError();
    std::shared_ptr<KQPrinter> printer;
    // The successful IPP statuses sort up to this one, so a reply that succeeded with
    // reservations, such as ignored attributes, is still used.
    if (response && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        KQPrinter::Description d;
        d.nearbyURL = uri;
        // The first non-empty name wins: DNS-SD name, then info, then queue name, and at last the
        // host, which was checked above not to be empty.
        d.displayName = attributeText(response, "printer-dns-sd-name");
        if (d.displayName.isEmpty())
            d.displayName = attributeText(response, "printer-info");
        if (d.displayName.isEmpty())
            d.displayName = attributeText(response, "printer-name");
        if (d.displayName.isEmpty())
            d.displayName = uri.host();
        d.location = attributeText(response, "printer-location");
        d.uuid = attributeText(response, "printer-uuid");
        // The prefix is 9 characters long, so "urn:uuid:12ab-34" becomes "12ab-34"; a UUID without
        // it stays as it is.
        if (d.uuid.startsWith(QLatin1String("urn:uuid:"), Qt::CaseInsensitive))
            d.uuid = d.uuid.mid(9);
        d.makeAndModel = attributeText(response, "printer-make-and-model");
        const QString moreInfo = attributeText(response, "printer-more-info");
        if (!moreInfo.isEmpty())
            d.adminURL = QUrl(moreInfo);
        d.documentFormats = attributeTexts(response, "document-format-supported");
        if (ipp_attribute_t *color = ippFindAttribute(response, "color-supported", IPP_TAG_BOOLEAN))
            d.color = ippGetBoolean(color, 0);
        for (const QString &sides : attributeTexts(response, "sides-supported")) {
            // "two-sided-long-edge" and "two-sided-short-edge" both match, "one-sided" does not.
            if (sides.startsWith(QLatin1String("two-sided")))
                d.duplex = true;
        }
        d.hostName = uri.host();
        printer = std::make_shared<KQPrinter>(std::move(d));
    } else {
        qCDebug(lcFendrelDiscovery, "KQPrinter::printerWithName: no printer description from %s: %s",
                qPrintable(uri.toString(QUrl::RemoveUserInfo)), cupsLastErrorString());
    }
    ippDelete(response);
    httpClose(http);
    return printer;
}
