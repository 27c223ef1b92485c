// Printers: the printer object, the scheduler connection and IPP conversion every printer call
// shares, the queue list, printers from identifiers, the generic printer, descriptive values,
// icons and the open PPD.
#include "JWPrinterPrivate.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cstring>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcJWPrinter, "fendrel.printing.platform.printer")

const QString kJWGenericPrinterID = QStringLiteral(" ");

static void initGenericResource()
{
    Q_INIT_RESOURCE(JWGenericPrinter);
}

JWOpaquePrinter::~JWOpaquePrinter()
{
    if (ppd)
        ppdClose(ppd);
}

namespace jwprinter {

namespace {

int abortOnTimeout(http_t *, void *)
{
    return 0; // give up: a peer that stays silent past the read limit is treated as gone
}

const char *noPassword(const char *, http_t *, const char *, const char *, void *)
{
    return nullptr;
}

struct ThreadConnection {
    http_t *http = nullptr;
    QByteArray server;
    ~ThreadConnection()
    {
        if (http)
            httpClose(http);
    }
};

thread_local ThreadConnection t_scheduler;

// One warning per few seconds for an unreachable scheduler, so a dead scheduler does not flood
// the log from every state read of a printer list.
void warnSchedulerDown(const char *server)
{
    static std::atomic<qint64> lastWarning{0};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 last = lastWarning.load();
    if (now - last < 5000 || !lastWarning.compare_exchange_strong(last, now))
        return;
    qCWarning(lcJWPrinter, "JWPrinter: cannot reach the printing scheduler at %s: %s", server,
              cupsLastErrorString());
}

} // namespace

void refusePasswordPrompts()
{
    cupsSetPasswordCB2(noPassword, nullptr);
}

http_t *connectWithLimits(const char *host, int port, http_encryption_t encryption, int connectMs,
                          double readSeconds)
{
    if (!mayRequestHere(host))
        return nullptr;
    int cancel = 0;
    http_t *http = httpConnect2(host, port, nullptr, AF_UNSPEC, encryption, 1, connectMs, &cancel);
    if (!http)
        return nullptr;
    httpSetTimeout(http, readSeconds, abortOnTimeout, nullptr);
    return http;
}

http_t *scheduler()
{
    if (!mayRequestHere("the scheduler"))
        return nullptr;
    refusePasswordPrompts();
    const QByteArray server(cupsServer());
    if (t_scheduler.http && t_scheduler.server == server)
        return t_scheduler.http;
    dropScheduler();
    t_scheduler.http = connectWithLimits(server.constData(), ippPort(), cupsEncryption(),
                                         kSchedulerConnectMs, kSchedulerReadSeconds);
    if (!t_scheduler.http) {
        warnSchedulerDown(server.constData());
        return nullptr;
    }
    t_scheduler.server = server;
    return t_scheduler.http;
}

void dropScheduler()
{
    if (t_scheduler.http)
        httpClose(t_scheduler.http);
    t_scheduler.http = nullptr;
    t_scheduler.server.clear();
}

static JWStatus statusForIPP(ipp_status_t s)
{
    switch (s) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return kJWNotFoundErr;
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return kJWPermissionErr;
    default:
        return kJWServerErr;
    }
}

ipp_t *schedulerRequest(ipp_t *request, const char *resource, const char *what, JWStatus *status)
{
    http_t *http = scheduler();
    if (!http) {
        ippDelete(request);
        *status = kJWServerErr;
        return nullptr;
    }
    ipp_t *response = cupsDoRequest(http, request, resource);
    const ipp_status_t s = cupsLastError();
    if (!response || s > IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (!response || s == IPP_STATUS_ERROR_INTERNAL || s == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            dropScheduler(); // a transport failure: start from a fresh connection next time
        if (s != IPP_STATUS_ERROR_NOT_FOUND)
            qCWarning(lcJWPrinter, "%s: the scheduler refused the request: %s", what,
                      cupsLastErrorString());
        ippDelete(response);
        *status = statusForIPP(s);
        return nullptr;
    }
    *status = kJWNoErr;
    return response;
}

namespace {

struct ReplyReader {
    const QByteArray *data;
    qsizetype at = 0;
};

ssize_t readReply(void *context, ipp_uchar_t *buffer, size_t length)
{
    auto *r = static_cast<ReplyReader *>(context);
    const qsizetype n = qMin(qsizetype(length), r->data->size() - r->at);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, r->data->constData() + r->at, size_t(n));
    r->at += n;
    return ssize_t(n);
}

} // namespace

ipp_t *schedulerRequestLarge(ipp_t *request, const char *resource, const char *what, JWStatus *status)
{
    http_t *http = scheduler();
    if (!http) {
        ippDelete(request);
        *status = kJWServerErr;
        return nullptr;
    }
    // libcups parses a reply straight off the connection, moving the rest of its 32 KiB buffer
    // after every field it takes; for hundreds of queues that costs more than the scheduler's
    // answer itself. The reply is read whole first and parsed from memory.
    http_status_t sent = cupsSendRequest(http, request, resource, ippLength(request));
    if (sent == HTTP_STATUS_CONTINUE || sent == HTTP_STATUS_OK) {
        do
            sent = httpUpdate(http);
        while (sent == HTTP_STATUS_CONTINUE);
    }
    if (sent == HTTP_STATUS_UNAUTHORIZED || sent == HTTP_STATUS_UPGRADE_REQUIRED) {
        // Credentials or encryption wanted once the request was read: the library's own way.
        httpFlush(http);
        return schedulerRequest(request, resource, what, status);
    }
    if (sent != HTTP_STATUS_OK) {
        ippDelete(request);
        if (sent == HTTP_STATUS_ERROR || sent == HTTP_STATUS_SERVICE_UNAVAILABLE)
            dropScheduler(); // a transport failure: start from a fresh connection next time
        else
            httpFlush(http);
        qCWarning(lcJWPrinter, "%s: the scheduler refused the request: %s", what, httpStatus(sent));
        *status = sent == HTTP_STATUS_FORBIDDEN || sent == HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED
            ? kJWPermissionErr : kJWServerErr;
        return nullptr;
    }
    QByteArray body;
    char chunk[65536];
    ssize_t got = 0;
    while ((got = httpRead2(http, chunk, sizeof chunk)) > 0)
        body.append(chunk, qsizetype(got));
    ippDelete(request);
    ipp_t *response = ippNew();
    ReplyReader reader{&body};
    ipp_state_t state = IPP_STATE_IDLE;
    while ((state = ippReadIO(&reader, readReply, 1, nullptr, response)) != IPP_STATE_DATA)
        if (state == IPP_STATE_ERROR)
            break;
    const ipp_status_t s = ippGetStatusCode(response);
    if (got < 0 || state == IPP_STATE_ERROR || s > IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (got < 0 || state == IPP_STATE_ERROR) {
            dropScheduler(); // a broken reply: start from a fresh connection next time
            qCWarning(lcJWPrinter, "%s: the scheduler's answer could not be read", what);
            *status = kJWServerErr;
        } else {
            if (s != IPP_STATUS_ERROR_NOT_FOUND)
                qCWarning(lcJWPrinter, "%s: the scheduler refused the request: %s", what, ippErrorString(s));
            *status = statusForIPP(s);
        }
        ippDelete(response);
        return nullptr;
    }
    *status = kJWNoErr;
    return response;
}

QByteArray printerURI(const QString &name)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", name.toUtf8().constData());
    return QByteArray(uri);
}

bool isValidQueueName(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    if (utf8.isEmpty() || utf8.size() > 127)
        return false;
    for (const QChar c : name) {
        if (c.isSpace() || !c.isPrint() || c == u'/' || c == u'\\' || c == u'?' || c == u'\''
            || c == u'"' || c == u'#')
            return false;
    }
    return true;
}

QString fromUtf8(const char *text, const char *what)
{
    if (!text)
        return QString();
    const QByteArray bytes(text);
    const QString s = QString::fromUtf8(bytes);
    if (s.contains(QChar::ReplacementCharacter) && s.toUtf8() != bytes && what)
        qCWarning(lcJWPrinter, "JWPrinter: %s is not valid UTF-8; invalid bytes replaced", what);
    return s;
}

QVariantMap ippCollectionToMap(ipp_t *collection)
{
    QVariantMap map;
    for (ipp_attribute_t *a = ippFirstAttribute(collection); a; a = ippNextAttribute(collection)) {
        if (const char *name = ippGetName(a))
            map.insert(QString::fromUtf8(name), ippAttributeValue(a));
    }
    return map;
}

QVariant ippValue(ipp_attribute_t *attr, int i)
{
    switch (ippGetValueTag(attr)) {
    case IPP_TAG_INTEGER:
    case IPP_TAG_ENUM:
        return ippGetInteger(attr, i);
    case IPP_TAG_BOOLEAN:
        return bool(ippGetBoolean(attr, i));
    case IPP_TAG_RANGE: {
        int upper = 0;
        const int lower = ippGetRange(attr, i, &upper);
        return QVariantMap{{QStringLiteral("lower"), lower}, {QStringLiteral("upper"), upper}};
    }
    case IPP_TAG_RESOLUTION: {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int x = ippGetResolution(attr, i, &y, &units);
        // libcups stores the peer's unit byte as it came: read it as a number, since a value the
        // enum does not name must not be loaded as the enum.
        int rawUnits = 0;
        static_assert(sizeof rawUnits == sizeof units);
        std::memcpy(&rawUnits, &units, sizeof units);
        if (rawUnits != IPP_RES_PER_INCH && rawUnits != IPP_RES_PER_CM)
            return QVariant();
        return QVariantMap{{QStringLiteral("x"), x}, {QStringLiteral("y"), y},
                           {QStringLiteral("units"),
                            rawUnits == IPP_RES_PER_INCH ? QStringLiteral("dpi") : QStringLiteral("dpcm")}};
    }
    case IPP_TAG_DATE: {
        const time_t t = ippDateToTime(ippGetDate(attr, i));
        return QDateTime::fromSecsSinceEpoch(qint64(t), Qt::UTC);
    }
    case IPP_TAG_BEGIN_COLLECTION:
        return ippCollectionToMap(ippGetCollection(attr, i));
    case IPP_TAG_STRING: {
        int len = 0;
        const void *data = ippGetOctetString(attr, i, &len);
        return QByteArray(static_cast<const char *>(data), len);
    }
    case IPP_TAG_NOVALUE:
    case IPP_TAG_UNKNOWN:
    case IPP_TAG_NOTSETTABLE:
    case IPP_TAG_DELETEATTR:
    case IPP_TAG_ADMINDEFINE:
        return QVariant();
    default:
        return fromUtf8(ippGetString(attr, i, nullptr), ippGetName(attr));
    }
}

QVariant ippAttributeValue(ipp_attribute_t *attr)
{
    const int count = ippGetCount(attr);
    if (count == 1)
        return ippValue(attr, 0);
    return ippAttributeList(attr);
}

QVariantList ippAttributeList(ipp_attribute_t *attr)
{
    QVariantList list;
    const int count = attr ? ippGetCount(attr) : 0;
    for (int i = 0; i < count; ++i)
        list.append(ippValue(attr, i));
    return list;
}

// Attribute names as one shared string each: hundreds of queues, events and answers name the
// same few dozen attributes, and each map would otherwise keep copies of its own.
static QString sharedAttributeName(const char *name)
{
    // Never destroyed: a worker may still be reading a list while the process exits.
    static auto *const mutex = new std::mutex;
    static auto *const table = new QHash<QByteArray, QString>;
    QHash<QByteArray, QString> &names = *table;
    const QByteArray key = QByteArray::fromRawData(name, qstrlen(name));
    std::lock_guard lock(*mutex);
    auto it = names.constFind(key);
    if (it != names.cend())
        return *it;
    const QString text = QString::fromUtf8(name);
    if (names.size() < 1024) // a peer inventing names never grows the table without end
        names.insert(QByteArray(name), text);
    return text;
}

QVariantMap ippGroupToMap(ipp_t *ipp, ipp_attribute_t *attr, ipp_attribute_t **next)
{
    QVariantMap map;
    for (; attr; attr = ippNextAttribute(ipp)) {
        const char *name = ippGetName(attr);
        if (!name)
            break; // group separator: the next printer begins
        map.insert(sharedAttributeName(name), ippAttributeValue(attr));
    }
    if (next)
        *next = attr ? ippNextAttribute(ipp) : nullptr;
    return map;
}

QList<QVariantMap> ippGroupMaps(ipp_t *response, ipp_tag_t group)
{
    QList<QVariantMap> maps;
    ipp_attribute_t *attr = ippFirstAttribute(response);
    while (attr) {
        if (ippGetGroupTag(attr) != group) {
            attr = ippNextAttribute(response);
            continue;
        }
        ipp_attribute_t *next = nullptr;
        maps.append(ippGroupToMap(response, attr, &next));
        attr = next;
    }
    return maps;
}

QStringList toStringList(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QStringList out;
        for (const QVariant &v : value.toList())
            out.append(v.toString());
        return out;
    }
    return {value.toString()};
}

QVariant attribute(JWPrinter printer, const QString &name)
{
    if (!printer)
        return QVariant();
    std::lock_guard lock(printer->mutex);
    return printer->attributes.value(name);
}

QString attributeString(JWPrinter printer, const QString &name)
{
    const QVariant v = attribute(printer, name);
    if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList l = v.toList();
        return l.isEmpty() ? QString() : l.first().toString();
    }
    return v.toString();
}

QStringList attributeStrings(JWPrinter printer, const QString &name)
{
    return toStringList(attribute(printer, name));
}

int attributeInt(JWPrinter printer, const QString &name, int fallback)
{
    bool ok = false;
    const int v = attribute(printer, name).toInt(&ok);
    return ok ? v : fallback;
}

JWPrinter makePrinter(const QVariantMap &attributes)
{
    auto *p = new JWOpaquePrinter;
    p->id = attributes.value(QStringLiteral("printer-name")).toString();
    p->attributes = attributes;
    return p;
}

const char *const *listAttributes(int *count)
{
    // What the printer list, its kind tests and its state rows read of each queue; nothing that
    // needs the PPD or the device.
    // What a printer needs of one queue among hundreds is asked later, for that queue alone
    // (JWPrinterGetPrinterValue): supply levels, icons and the like cost every queue of the list
    // time in the scheduler's answer and memory in the panel.
    static const char *const names[] = {
        "printer-name", "printer-info", "printer-location", "printer-make-and-model",
        "printer-state", "printer-state-reasons", "printer-state-message", "printer-type",
        "device-uri", "printer-is-accepting-jobs", "printer-is-temporary",
        "requesting-user-name-allowed", "requesting-user-name-denied", "auth-info-required",
    };
    *count = int(sizeof names / sizeof names[0]);
    return names;
}

} // namespace jwprinter

using namespace jwprinter;

// ---- queue list and printers from identifiers ----

JWStatus JWServerCreatePrinterList(const char *server, QList<JWPrinter> *outList)
{
    if (!outList)
        return kJWParamErr;
    outList->clear();
    if (server && *server && qstrcmp(server, cupsServer()) != 0) {
        qCWarning(lcJWPrinter, "JWServerCreatePrinterList: only the local scheduler is listed, not %s",
                  server);
        return kJWParamErr;
    }
    int count = 0;
    const char *const *names = listAttributes(&count);
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", count,
                  nullptr, names);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    JWStatus status = kJWNoErr;
    const uint64_t askedAt = queueStateGeneration();
    ipp_t *response = schedulerRequestLarge(request, "/", "JWServerCreatePrinterList", &status);
    if (!response)
        return status == kJWNotFoundErr ? kJWNoErr : status; // no queues at all answers not-found

    QList<QVariantMap> queues = ippGroupMaps(response, IPP_TAG_PRINTER);
    ippDelete(response);

    // Queues made alike (same model, location, device) answer the same texts: one copy each.
    QHash<QString, QString> sharedTexts;
    const auto share = [&sharedTexts](QVariant &value) {
        if (value.typeId() != QMetaType::QString)
            return;
        const QString text = value.toString();
        auto it = sharedTexts.constFind(text);
        if (it == sharedTexts.cend())
            it = sharedTexts.insert(text, text);
        value = *it;
    };
    QString serverDefault;
    for (QVariantMap &attrs : queues) {
        for (auto it = attrs.begin(); it != attrs.end(); ++it) {
            if (it->typeId() == QMetaType::QVariantList) {
                QVariantList values = it->toList();
                for (QVariant &v : values)
                    share(v);
                *it = values;
            } else {
                share(*it);
            }
        }
        const QString name = attrs.value(QStringLiteral("printer-name")).toString();
        if (!isValidQueueName(name)) {
            qCWarning(lcJWPrinter, "JWServerCreatePrinterList: skipping a queue whose name cannot be "
                                   "used (%s)", qPrintable(name));
            continue;
        }
        if (attrs.value(QStringLiteral("printer-type")).toInt() & CUPS_PRINTER_DEFAULT)
            serverDefault = name;
        recordQueueState(name, attrs, askedAt);
        outList->append(makePrinter(attrs));
    }
    recordServerDefault(serverDefault);
    return kJWNoErr;
}

JWPrinter JWPrinterCreateFromPrinterID(const QString &printerID)
{
    if (printerID == kJWGenericPrinterID) {
        JWPrinter generic = nullptr;
        return JWCreateGenericPrinter(&generic) == kJWNoErr ? generic : nullptr;
    }
    if (!isValidQueueName(printerID)) {
        if (!printerID.isEmpty())
            qCDebug(lcJWPrinter, "JWPrinterCreateFromPrinterID: not a queue name: %s",
                    qPrintable(printerID));
        return nullptr;
    }
    int count = 0;
    const char *const *names = listAttributes(&count);
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerURI(printerID).constData());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", count,
                  nullptr, names);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    JWStatus status = kJWNoErr;
    const uint64_t askedAt = queueStateGeneration();
    ipp_t *response = schedulerRequest(request, "/", "JWPrinterCreateFromPrinterID", &status);
    if (!response)
        return nullptr;
    const QVariantMap attrs = ippGroupMaps(response, IPP_TAG_PRINTER).value(0);
    ippDelete(response);
    // The scheduler finds queues by name without regard to case; the identifier is its own.
    if (attrs.value(QStringLiteral("printer-name")).toString().isEmpty())
        return nullptr;
    recordQueueState(attrs.value(QStringLiteral("printer-name")).toString(), attrs, askedAt);
    return makePrinter(attrs);
}

JWStatus JWCreateGenericPrinter(JWPrinter *outPrinter)
{
    if (!outPrinter)
        return kJWParamErr;
    auto *p = new JWOpaquePrinter;
    p->id = kJWGenericPrinterID;
    p->generic = true;
    p->attributes = {
        {QStringLiteral("printer-name"), kJWGenericPrinterID},
        {QStringLiteral("printer-info"), QStringLiteral("Any Printer")},
        {QStringLiteral("printer-make-and-model"), QStringLiteral("Generic PostScript Printer")},
        {QStringLiteral("printer-state"), int(IPP_PSTATE_IDLE)},
        {QStringLiteral("printer-is-accepting-jobs"), true},
        {QStringLiteral("printer-type"), int(CUPS_PRINTER_LOCAL | CUPS_PRINTER_COLOR | CUPS_PRINTER_VARIABLE)},
    };
    *outPrinter = p;
    return kJWNoErr;
}

// ---- identity and description ----

QString JWPrinterGetID(JWPrinter printer)
{
    return printer ? printer->id : QString();
}

QString JWPrinterGetName(JWPrinter printer)
{
    if (!printer)
        return QString();
    // The queue's description is its human name; a queue without one goes by its identifier.
    const QString info = attributeString(printer, QStringLiteral("printer-info"));
    return info.isEmpty() ? printer->id : info;
}

QString JWPrinterGetLocation(JWPrinter printer)
{
    const QString location = attributeString(printer, QStringLiteral("printer-location"));
    return location.isEmpty() ? QString() : location;
}

QString JWPrinterGetMakeAndModelName(JWPrinter printer)
{
    const QString mm = attributeString(printer, QStringLiteral("printer-make-and-model"));
    return mm.isEmpty() ? QString() : mm;
}

JWStatus JWPrinterCopyDeviceURI(JWPrinter printer, QString *outURI)
{
    if (!printer || !outURI)
        return kJWParamErr;
    const QString uri = attributeString(printer, QStringLiteral("device-uri"));
    if (uri.isEmpty())
        return kJWNotFoundErr;
    *outURI = uri;
    return kJWNoErr;
}

QString JWPrinterGetNormalDeviceURI(JWPrinter printer)
{
    if (!printer)
        return QString();
    {
        std::lock_guard lock(printer->mutex);
        if (printer->normalDeviceURIMade)
            return printer->normalDeviceURI;
    }
    QString uri;
    if (JWPrinterCopyDeviceURI(printer, &uri) == kJWNoErr)
        uri = QUrl(uri).toString(QUrl::FullyEncoded);
    std::lock_guard lock(printer->mutex);
    printer->normalDeviceURI = uri;
    printer->normalDeviceURIMade = true;
    return uri;
}

JWStatus JWPrinterCopyDescriptionURL(JWPrinter printer, QString *outURL)
{
    if (!printer || !outURL)
        return kJWParamErr;
    const QString path = JWPrinterGetPPDPath(printer);
    if (path.isEmpty())
        return kJWNotFoundErr;
    *outURL = QUrl::fromLocalFile(path).toString();
    return kJWNoErr;
}

// Asks the scheduler for one attribute of the queue that the printer object does not hold yet.
static QVariant fetchAttribute(JWPrinter printer, const QString &name)
{
    {
        std::lock_guard lock(printer->mutex);
        if (printer->missingAttributes.contains(name))
            return QVariant();
    }
    const QByteArray key = name.toUtf8();
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerURI(printer->id).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 key.constData());
    JWStatus status = kJWNoErr;
    ipp_t *response = schedulerRequest(request, "/", "JWPrinterGetPrinterValue", &status);
    QVariant value;
    if (response) {
        if (ipp_attribute_t *a = ippFindAttribute(response, key.constData(), IPP_TAG_ZERO))
            value = ippAttributeValue(a);
        ippDelete(response);
    }
    std::lock_guard lock(printer->mutex);
    if (value.isValid())
        printer->attributes.insert(name, value);
    else if (status == kJWNoErr || status == kJWNotFoundErr)
        printer->missingAttributes.insert(name); // a transport failure is asked again later
    return value;
}

// IPP attribute names are lower-case keywords; anything else names a PPD attribute.
static bool looksLikeIPPName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'))
            return false;
    return true;
}

QVariant JWPrinterGetPrinterValue(JWPrinter printer, const QString &attributeName)
{
    if (!printer || attributeName.isEmpty())
        return QVariant();
    const QVariant held = attribute(printer, attributeName);
    if (held.isValid())
        return held;
    if (looksLikeIPPName(attributeName))
        return printer->generic ? QVariant() : fetchAttribute(printer, attributeName);

    // Other keys ("Printing Dialog Extensions", "PC WSItem Kind") are read from the PPD
    // attribute of the same words run together ("PrintingDialogExtensions"), every value in
    // PPD order: a list when there are several.
    QString keyword;
    for (const QChar c : attributeName)
        if (c.isLetterOrNumber())
            keyword.append(c);
    ppd_file_t *ppd = JWPrinterGetPPD(printer);
    if (!ppd || keyword.isEmpty())
        return QVariant();
    const QByteArray k = keyword.toLatin1();
    QVariantList values;
    for (ppd_attr_t *a = ppdFindAttr(ppd, k.constData(), nullptr); a;
         a = ppdFindNextAttr(ppd, k.constData(), nullptr))
        values.append(fromUtf8(a->value ? a->value : "", "a PPD attribute value"));
    if (values.isEmpty())
        return QVariant();
    return values.size() == 1 ? values.first() : QVariant(values);
}

// ---- icon ----

// A plain printer for queues the scheduler has no picture of. Its bytes are part of the library,
// not drawn or read from the toolkit's resources: workers that still run while the process exits
// ask for it, when the toolkit's graphics and resource state is being torn down.
#include "JWGenericPrinterPicture.inc"

static QByteArray genericIconPNG()
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(kGenericPrinterPNG), sizeof kGenericPrinterPNG);
}

// GET of a resource on the scheduler, at most `cap` bytes; empty when it fails.
static QByteArray schedulerGet(const QByteArray &resource, qint64 cap)
{
    http_t *http = scheduler();
    if (!http)
        return {};
    httpClearFields(http);
    httpSetField(http, HTTP_FIELD_HOST, "localhost");
    if (httpGet(http, resource.constData())) {
        if (httpReconnect2(http, kSchedulerConnectMs, nullptr) || httpGet(http, resource.constData())) {
            dropScheduler();
            return {};
        }
    }
    http_status_t status;
    while ((status = httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
    }
    QByteArray data;
    if (status == HTTP_STATUS_OK) {
        const off_t length = httpGetLength2(http);
        if (length <= cap) {
            char buf[8192];
            ssize_t n;
            while ((n = httpRead2(http, buf, sizeof buf)) > 0) {
                data.append(buf, int(n));
                if (data.size() > cap) {
                    data.clear();
                    break;
                }
            }
        }
    }
    httpFlush(http);
    if (status != HTTP_STATUS_OK || data.isEmpty())
        return {};
    return data;
}

JWStatus JWPrinterGetIconData(JWPrinter printer, QByteArray *outData)
{
    if (!printer || !outData)
        return kJWParamErr;
    {
        std::lock_guard lock(printer->mutex);
        if (!printer->iconData.isEmpty()) {
            *outData = printer->iconData;
            return kJWNoErr;
        }
    }
    // The scheduler only has a picture of a queue whose printer supplied one, which is a
    // driverless printer's: every other queue is the generic printer, without asking. The
    // picture is fetched off the main thread; until then the main thread gets the generic one.
    QByteArray icon;
    bool asked = false;
    if (!printer->generic && JWPrinterIsWiskel(printer) && !onMainThread()) {
        asked = true;
        for (const QString &uri : toStringList(JWPrinterGetPrinterValue(printer, QStringLiteral("printer-icons")))) {
            const QUrl url(uri);
            if (!url.path().startsWith(QLatin1String("/icons/")))
                continue;
            const QByteArray data = schedulerGet(url.path(QUrl::FullyEncoded).toLatin1(), 1 << 20);
            if (data.startsWith("\x89PNG\r\n\x1a\n")) {
                icon = data;
                break;
            }
        }
    }
    const bool pending = !printer->generic && JWPrinterIsWiskel(printer) && !asked;
    if (icon.isEmpty())
        icon = genericIconPNG();
    std::lock_guard lock(printer->mutex);
    if (!pending) {
        printer->iconData = icon;
        printer->iconFetched = true;
    }
    *outData = icon;
    return kJWNoErr;
}

// ---- the open PPD ----

static QString ppdCacheDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString dir = base + QStringLiteral("/fendrel/ppd");
    QDir().mkpath(dir);
    return dir;
}

// A file name for a queue's PPD copy that no queue name can steer out of the cache folder.
static QString ppdCacheFile(const QString &queue)
{
    const QByteArray hash = QCryptographicHash::hash(queue.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    QString safe;
    for (const QChar c : queue)
        safe.append((c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' || c == u'-' ? c : u'_');
    return ppdCacheDir() + u'/' + safe.left(64) + u'-' + QString::fromLatin1(hash) + QStringLiteral(".ppd");
}

// The generic printer's PPD, copied out of the library's resources once per process.
static QString genericPPDPath()
{
    static const QString path = [] {
        initGenericResource();
        QFile resource(QStringLiteral(":/fendrel/printing/generic/Generic.ppd"));
        if (!resource.open(QIODevice::ReadOnly)) {
            qCWarning(lcJWPrinter, "JWPrinterGetPPD: the generic printer's PPD is missing");
            return QString();
        }
        const QByteArray data = resource.readAll();
        const QString file = ppdCacheDir() + QStringLiteral("/generic-printer.ppd");
        QFile existing(file);
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
            return file;
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
            qCWarning(lcJWPrinter, "JWPrinterGetPPD: cannot write %s", qPrintable(file));
            return QString();
        }
        return file;
    }();
    return path;
}

// Fetches the queue's PPD from the scheduler into the cache; the local path, or empty when the
// queue has none or the scheduler cannot be reached.
static QString downloadPPD(const QString &queue, bool *absent)
{
    *absent = false;
    http_t *http = scheduler();
    if (!http)
        return QString();
    const QString final = ppdCacheFile(queue);
    // Written beside the final name and renamed over it, so a process reading the copy never
    // sees half a file. Several handles of one queue fetch at once on different workers, so each
    // download has a file of its own.
    static std::atomic<quint64> downloads{0};
    QByteArray temp = (final + QStringLiteral(".%1.%2.tmp").arg(getpid()).arg(++downloads)).toLocal8Bit();
    char buffer[1024];
    qstrncpy(buffer, temp.constData(), sizeof buffer);
    time_t modtime = 0;
    const http_status_t status = cupsGetPPD3(http, queue.toUtf8().constData(), &modtime, buffer,
                                             sizeof buffer);
    if (status != HTTP_STATUS_OK) {
        QFile::remove(QString::fromLocal8Bit(temp));
        if (status == HTTP_STATUS_NOT_FOUND) {
            *absent = true;
            qCDebug(lcJWPrinter, "JWPrinterGetPPD: %s has no PPD", qPrintable(queue));
        }
        else
            qCWarning(lcJWPrinter, "JWPrinterGetPPD: cannot fetch the PPD of %s: %s",
                      qPrintable(queue), cupsLastErrorString());
        if (status == HTTP_STATUS_ERROR)
            dropScheduler();
        return QString();
    }
    const QString got = QString::fromLocal8Bit(buffer);
    if (::rename(buffer, QFile::encodeName(final).constData()) != 0) {
        qCWarning(lcJWPrinter, "JWPrinterGetPPD: cannot store the PPD of %s in %s",
                  qPrintable(queue), qPrintable(final));
        return got; // still readable where libcups put it
    }
    return final;
}

ppd_file_t *JWPrinterGetPPD(JWPrinter printer)
{
    if (!printer)
        return nullptr;
    std::lock_guard lock(printer->mutex);
    if (printer->ppdLoaded)
        return printer->ppd;
    bool absent = false;
    const QString path = printer->generic ? genericPPDPath() : downloadPPD(printer->id, &absent);
    // A scheduler that could not be reached is asked again next time; a queue without a PPD,
    // or with a damaged one, is not.
    if (path.isEmpty()) {
        printer->ppdLoaded = absent || printer->generic;
        return nullptr;
    }
    printer->ppdLoaded = true;
    ppd_file_t *ppd = ppdOpenFile(QFile::encodeName(path).constData());
    if (!ppd) {
        int line = 0;
        const ppd_status_t err = ppdLastError(&line);
        qCWarning(lcJWPrinter, "JWPrinterGetPPD: the PPD of %s is damaged (%s, line %d)",
                  qPrintable(printer->id), ppdErrorString(err), line);
        return nullptr;
    }
    ppdMarkDefaults(ppd);
    printer->ppd = ppd;
    printer->ppdPath = path;
    return ppd;
}

ppd_file_t *JWPrinterGetOpenPPD(JWPrinter printer)
{
    if (!printer)
        return nullptr;
    std::lock_guard lock(printer->mutex);
    return printer->ppdLoaded ? printer->ppd : nullptr;
}

QString JWPrinterGetPPDPath(JWPrinter printer)
{
    if (!printer || !JWPrinterGetPPD(printer))
        return QString();
    std::lock_guard lock(printer->mutex);
    return printer->ppdPath;
}
