// Printers: the information dictionary of a driverless printer, asked of the printer itself
// (its device URI) rather than of the scheduler: job presets, loaded media, finishing templates
// and the printer's localized strings. Runs on any thread; every call has its own connections
// with bounded connect and read times and one total deadline over all of them, so a printer that
// accepts and never answers, or answers a byte at a time, costs at most that deadline.
#include "JWNetworkDeadline.h"
#include "JWPrinterPrivate.h"

#include <QHostAddress>
#include <QUrl>
#include <cstring>

using namespace jwprinter;

const QString kJWPrinterInfoLocalizedStringsKey = QStringLiteral("localizedStrings");
const QString kJWPrinterInfoIPPPresetsKey = QStringLiteral("ippPresets");
const QString kJWPrinterInfoMediaReadyKey = QStringLiteral("mediaReady");
const QString kJWPrinterInfoFinishingTemplatesKey = QStringLiteral("finishingTemplates");

namespace {

constexpr qint64 kStringsCap = 1 << 20; // a strings file larger than this is refused
// The whole information fetch (the printer's attributes and its strings file) ends by then.
constexpr std::chrono::milliseconds kInfoFetchDeadline(6000);

bool isLoopbackHost(const QString &host)
{
    const QString h = host.toLower();
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost"))
        || h == QLatin1String("localhost.localdomain"))
        return true;
    QString bare = h;
    if (bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    const QHostAddress address(bare);
    return !address.isNull() && address.isLoopback();
}

} // namespace

namespace jwprinter {

bool sameHost(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return true;
    return isLoopbackHost(a) && isLoopbackHost(b);
}

} // namespace jwprinter

// Parses the text of a .strings file ("key" = "value"; with /* */ and // comments and C escapes)
// into a map. Stops at the first malformed entry, keeping what came before.
QVariantMap JWParseStringsFile(const QByteArray &data)
{
    QVariantMap out;
    const QString text = QString::fromUtf8(data);
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipSpace = [&] {
        while (i < n) {
            if (text[i].isSpace()) {
                ++i;
            } else if (text.mid(i, 2) == QLatin1String("/*")) {
                const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
                i = end < 0 ? n : end + 2;
            } else if (text.mid(i, 2) == QLatin1String("//")) {
                const qsizetype end = text.indexOf(u'\n', i);
                i = end < 0 ? n : end + 1;
            } else {
                break;
            }
        }
    };
    auto quoted = [&](QString *s) {
        if (i >= n || text[i] != u'"')
            return false;
        ++i;
        s->clear();
        while (i < n && text[i] != u'"') {
            QChar c = text[i++];
            if (c == u'\\' && i < n) {
                const QChar e = text[i++];
                switch (e.unicode()) {
                case 'n': c = u'\n'; break;
                case 't': c = u'\t'; break;
                case 'r': c = u'\r'; break;
                case 'u':
                case 'U': {
                    bool ok = false;
                    const uint code = text.mid(i, 4).toUInt(&ok, 16);
                    if (!ok)
                        return false;
                    i += 4;
                    c = QChar(char16_t(code));
                    break;
                }
                default: c = e; break;
                }
            }
            s->append(c);
        }
        if (i >= n)
            return false;
        ++i;
        return true;
    };
    while (true) {
        skipSpace();
        if (i >= n)
            break;
        QString key, value;
        if (!quoted(&key))
            break;
        skipSpace();
        if (i >= n || text[i] != u'=')
            break;
        ++i;
        skipSpace();
        if (!quoted(&value))
            break;
        skipSpace();
        if (i < n && text[i] == u';')
            ++i;
        out.insert(key, value);
    }
    return out;
}

// The PPD choice keyword CUPS makes from an IPP keyword ("by-pass-tray" -> "ByPassTray").
static QString ppdKeywordFromIPP(const QString &ipp)
{
    QString out;
    bool upper = true;
    for (const QChar c : ipp) {
        if (c == u'-' || c == u'_') {
            upper = true;
            continue;
        }
        out.append(upper ? c.toUpper() : c);
        upper = false;
    }
    return out;
}

// The printer's strings under their own keys, plus each choice name under its bare IPP keyword
// and the PPD keyword CUPS made of it ("media-source.by-pass-tray" also as "by-pass-tray" and
// "ByPassTray", and "finishing-template.staple-top-left" also as
// "finishing-template.StapleTopLeft"), which is how the panes look choices up. An entry of the
// file never gives way to a derived one.
static QVariantMap choiceStrings(const QVariantMap &strings)
{
    QVariantMap out = strings;
    // Never destroyed: a worker may still be here while the process exits.
    static const QStringList &prefixes = *new QStringList{
        QStringLiteral("media-type."), QStringLiteral("media-source."), QStringLiteral("output-bin."),
        QStringLiteral("print-quality."), QStringLiteral("print-color-mode.")};
    for (auto it = strings.cbegin(); it != strings.cend(); ++it) {
        const QString &key = it.key();
        if (key.startsWith(QLatin1String("finishing-template."))) {
            const QString kw = key.mid(int(qstrlen("finishing-template.")));
            const QString ppd = QStringLiteral("finishing-template.") + ppdKeywordFromIPP(kw);
            if (kw != QLatin1String("none") && !out.contains(ppd))
                out.insert(ppd, it.value());
            continue;
        }
        for (const QString &prefix : prefixes) {
            if (!key.startsWith(prefix))
                continue;
            const QString kw = key.mid(prefix.size());
            if (!kw.isEmpty() && !out.contains(kw))
                out.insert(kw, it.value());
            const QString ppd = ppdKeywordFromIPP(kw);
            if (!ppd.isEmpty() && !out.contains(ppd))
                out.insert(ppd, it.value());
        }
    }
    return out;
}

// Fetches the printer's strings file from `uri`, only from the device's own host, only over
// http(s)/ipp(s), at most kStringsCap bytes; empty on any refusal or failure.
static QByteArray fetchStrings(const QString &uri, const QString &deviceHost, const QString &queue,
                               const JWNetworkDeadline &deadline)
{
    const QUrl url(uri);
    const QString scheme = url.scheme().toLower();
    const bool tls = scheme == QLatin1String("https") || scheme == QLatin1String("ipps");
    if (!tls && scheme != QLatin1String("http") && scheme != QLatin1String("ipp")) {
        qCWarning(lcJWPrinter, "RXBPrinterCopyPrinterInfoDictionary: %s: strings address of an "
                               "unsupported kind refused", qPrintable(queue));
        return {};
    }
    if (!sameHost(url.host(), deviceHost)) {
        qCWarning(lcJWPrinter, "RXBPrinterCopyPrinterInfoDictionary: %s: strings on another host "
                               "(%s) refused", qPrintable(queue), qPrintable(url.host()));
        return {};
    }
    const int port = url.port(scheme == QLatin1String("ipp") || scheme == QLatin1String("ipps")
                                  ? 631 : (tls ? 443 : 80));
    const QByteArray host = url.host().toUtf8();
    if (deadline.expired())
        return {};
    http_t *http = connectWithLimits(host.constData(), port,
                                     tls ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED,
                                     std::min(kDeviceConnectMs, deadline.remainingMs()), kDeviceReadSeconds);
    if (!http) {
        qCWarning(lcJWPrinter, "RXBPrinterCopyPrinterInfoDictionary: %s: cannot reach %s for its "
                               "strings", qPrintable(queue), host.constData());
        return {};
    }
    // The watch ends before the connection closes (members go in reverse order).
    const std::unique_ptr<http_t, void (*)(http_t *)> closer(http, httpClose);
    const JWNetworkDeadline::Watch watch = deadline.watch(http);
    if (tls) {
        // The same rule CUPS applies to a printer's certificate: a changed, expired or invalid
        // one is refused (a printer's own self-signed certificate is accepted on first use).
        cups_array_t *creds = nullptr;
        if (httpCopyCredentials(http, &creds) == 0) {
            const http_trust_t trust = httpCredentialsGetTrust(creds, host.constData());
            httpFreeCredentials(creds);
            if (trust == HTTP_TRUST_INVALID || trust == HTTP_TRUST_CHANGED || trust == HTTP_TRUST_EXPIRED) {
                qCWarning(lcJWPrinter, "RXBPrinterCopyPrinterInfoDictionary: %s: the certificate of "
                                       "%s is not trusted", qPrintable(queue), host.constData());
                return {};
            }
        }
    }
    QByteArray resource = url.path(QUrl::FullyEncoded).toUtf8();
    if (resource.isEmpty())
        resource = "/";
    if (url.hasQuery())
        resource += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray data;
    httpClearFields(http);
    // libcups adds the connection's port to the Host field itself.
    httpSetField(http, HTTP_FIELD_HOST, host.constData());
    httpSetField(http, HTTP_FIELD_ACCEPT_LANGUAGE, cupsLangDefault()->language);
    if (httpGet(http, resource.constData()) == 0) {
        http_status_t status;
        while ((status = httpUpdate(http)) == HTTP_STATUS_CONTINUE && !deadline.expired()) {
        }
        if (status == HTTP_STATUS_OK && httpGetLength2(http) <= kStringsCap) {
            char buf[8192];
            ssize_t got;
            while ((got = httpRead2(http, buf, sizeof buf)) > 0) {
                if (deadline.expired())
                    break;
                data.append(buf, int(got));
                if (data.size() > kStringsCap) {
                    qCWarning(lcJWPrinter, "RXBPrinterCopyPrinterInfoDictionary: %s: strings file "
                                           "larger than %lld bytes refused", qPrintable(queue),
                              kStringsCap);
                    data.clear();
                    break;
                }
            }
        } else if (status != HTTP_STATUS_OK) {
            qCWarning(lcJWPrinter, "RXBPrinterCopyPrinterInfoDictionary: %s: strings request "
                                   "answered %d", qPrintable(queue), int(status));
        }
    }
    if (deadline.expired()) {
        qCWarning(lcJWPrinter, "RXBPrinterCopyPrinterInfoDictionary: %s: the strings did not arrive within "
                               "the time limit, or the query was cancelled", qPrintable(queue));
        data.clear();
    }
    return data;
}

// A self-describing media name for a media-col entry that carries no media-size-name.
static QString mediaNameFromCol(const QVariantMap &col)
{
    const QString name = col.value(QStringLiteral("media-size-name")).toString();
    if (!name.isEmpty())
        return name;
    const QVariantMap size = col.value(QStringLiteral("media-size")).toMap();
    const int w = size.value(QStringLiteral("x-dimension")).toInt();
    const int h = size.value(QStringLiteral("y-dimension")).toInt();
    if (w <= 0 || h <= 0)
        return QString();
    char buf[128];
    if (!pwgFormatSizeName(buf, sizeof buf, "custom", nullptr, w, h, nullptr))
        return QString();
    return QString::fromUtf8(buf);
}

namespace jwprinter {

ipp_t *deviceRequest(const QString &deviceURI, const char *const *attributes, int count,
                     const QString &queue, const char *what, const JWNetworkDeadline *deadline)
{
    char scheme[32], userpass[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, deviceURI.toUtf8().constData(), scheme, sizeof scheme,
                        userpass, sizeof userpass, host, sizeof host, &port, resource,
                        sizeof resource) < HTTP_URI_STATUS_OK) {
        qCDebug(lcJWPrinter, "%s: %s has no usable device URI", what, qPrintable(queue));
        return nullptr;
    }
    const bool ipps = !qstrcmp(scheme, "ipps");
    if (!ipps && qstrcmp(scheme, "ipp")) {
        qCDebug(lcJWPrinter, "%s: %s is not an IPP device", what, qPrintable(queue));
        return nullptr;
    }
    refusePasswordPrompts();
    if (deadline && deadline->expired())
        return nullptr;
    http_t *http = connectWithLimits(host, port, ipps ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED,
                                     deadline ? std::min(kDeviceConnectMs, deadline->remainingMs()) : kDeviceConnectMs,
                                     kDeviceReadSeconds);
    if (!http) {
        qCWarning(lcJWPrinter, "%s: cannot reach the printer of %s at %s:%d", what,
                  qPrintable(queue), host, port);
        return nullptr;
    }
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 deviceURI.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", count,
                  nullptr, attributes);
    ipp_t *response = nullptr;
    {
        const JWNetworkDeadline::Watch watch = deadline ? deadline->watch(http) : JWNetworkDeadline::Watch();
        response = cupsDoRequest(http, request, resource);
    }
    httpClose(http);
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE || (deadline && deadline->expired())) {
        if (response && !(deadline && deadline->expired()))
            qCWarning(lcJWPrinter, "%s: the printer of %s refused: %s", what, qPrintable(queue),
                      cupsLastErrorString());
        else
            qCWarning(lcJWPrinter, "%s: the printer of %s did not answer within the time limit",
                      what, qPrintable(queue));
        ippDelete(response);
        return nullptr;
    }
    return response;
}

} // namespace jwprinter

QVariant RXBPrinterCopyPrinterInfoDictionary(JWPrinter printer, std::shared_ptr<const std::atomic<bool>> cancelled)
{
    if (!printer || printer->generic)
        return QVariant();
    const JWNetworkDeadline deadline(kInfoFetchDeadline, std::move(cancelled));
    const QString queue = printer->id;
    const QString deviceURI = attributeString(printer, QStringLiteral("device-uri"));
    static const char *const wanted[] = {
        "job-presets-supported", "media-ready", "media-col-ready", "finishing-template-supported",
        "finishings-col-database", "printer-strings-uri", "printer-strings-languages-supported",
    };
    ipp_t *response = deviceRequest(deviceURI, wanted, int(sizeof wanted / sizeof wanted[0]), queue,
                                    "RXBPrinterCopyPrinterInfoDictionary", &deadline);
    if (!response)
        return QVariant();
    const QString host = QUrl(deviceURI).host();

    QVariantMap info;

    // Job presets: {"ippPresetsChoice": name, "ippPresetsOptions": every member, name included}.
    QVariantList presets;
    if (ipp_attribute_t *a = ippFindAttribute(response, "job-presets-supported", IPP_TAG_BEGIN_COLLECTION)) {
        for (const QVariant &v : ippAttributeList(a)) {
            const QVariantMap options = v.toMap();
            const QString name = options.value(QStringLiteral("preset-name")).toString();
            if (name.isEmpty())
                continue;
            presets.append(QVariantMap{{QStringLiteral("ippPresetsChoice"), name},
                                       {QStringLiteral("ippPresetsOptions"), options}});
        }
        info.insert(kJWPrinterInfoIPPPresetsKey, presets);
    }

    // Loaded media, as self-describing names.
    QStringList ready;
    if (ipp_attribute_t *a = ippFindAttribute(response, "media-ready", IPP_TAG_ZERO))
        ready = toStringList(ippAttributeList(a));
    if (ready.isEmpty()) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "media-col-ready", IPP_TAG_BEGIN_COLLECTION)) {
            for (const QVariant &v : ippAttributeList(a)) {
                const QString name = mediaNameFromCol(v.toMap());
                if (!name.isEmpty() && !ready.contains(name))
                    ready.append(name);
            }
        }
    }
    if (!ready.isEmpty())
        info.insert(kJWPrinterInfoMediaReadyKey, ready);

    // Localized strings, from the printer's own host only.
    QVariantMap strings;
    if (ipp_attribute_t *a = ippFindAttribute(response, "printer-strings-uri", IPP_TAG_URI)) {
        const QString uri = fromUtf8(ippGetString(a, 0, nullptr), "printer-strings-uri");
        const QByteArray data = fetchStrings(uri, host, queue, deadline);
        if (!data.isEmpty())
            strings = choiceStrings(JWParseStringsFile(data));
    }
    if (!strings.isEmpty())
        info.insert(kJWPrinterInfoLocalizedStringsKey, strings);

    // Finishing templates, in the printer's order, named by its strings when it has them.
    QStringList templates;
    if (ipp_attribute_t *a = ippFindAttribute(response, "finishing-template-supported", IPP_TAG_ZERO))
        templates = toStringList(ippAttributeList(a));
    if (templates.isEmpty()) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "finishings-col-database", IPP_TAG_BEGIN_COLLECTION))
            for (const QVariant &v : ippAttributeList(a)) {
                const QString t = v.toMap().value(QStringLiteral("finishing-template")).toString();
                if (!t.isEmpty() && !templates.contains(t))
                    templates.append(t);
            }
    }
    if (!templates.isEmpty()) {
        QVariantList records;
        for (const QString &t : templates) {
            const QString text = strings.value(QStringLiteral("finishing-template.") + t, t).toString();
            records.append(QVariantMap{{QStringLiteral("finishingTemplateChoice"), t},
                                       {QStringLiteral("finishingTemplateText"), text}});
        }
        info.insert(kJWPrinterInfoFinishingTemplatesKey, records);
    }

    ippDelete(response);
    return info;
}
