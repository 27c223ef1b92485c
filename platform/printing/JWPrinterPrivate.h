// Inside the printers of the printing library: the printer object itself and the scheduler and
// IPP helpers its calls share. For the library's own sources and its tests only; the layout of
// JWOpaquePrinter is kept stable for the paper code, which reads `attributes` and the PPD.
#pragma once

#include "JWPrinter.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QLoggingCategory>
#include <QString>
#include <QVariantMap>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <mutex>

Q_DECLARE_LOGGING_CATEGORY(lcJWPrinter) // fendrel.printing.platform.printer

struct JWOpaquePrinter : JWObject {
    // Queue name, or kJWGenericPrinterID (" ") for the generic printer. Never changes.
    QString id;
    bool generic = false;

    // IPP attributes of the queue as the scheduler reported them when the object was made
    // (printer-name, printer-type, device-uri, ...), plus any fetched later by
    // JWPrinterGetPrinterValue. Read and extend only under `mutex`; jwprinter::attribute() does.
    QVariantMap attributes;
    // Attribute names asked of the scheduler that it did not have (so they are asked once).
    QSet<QString> missingAttributes;

    // The open PPD: loaded on first use, kept until the object dies. `ppdPath` is the local
    // copy it was read from (empty when the queue has none).
    bool ppdLoaded = false;
    ppd_file_t *ppd = nullptr;
    QString ppdPath;

    // PNG of the icon, made on first use; `iconFetched` once the scheduler was asked for it.
    QByteArray iconData;
    bool iconFetched = false;

    // The device URI in normal form, once made (JWPrinterGetNormalDeviceURI).
    QString normalDeviceURI;
    bool normalDeviceURIMade = false;

    mutable std::recursive_mutex mutex;

    ~JWOpaquePrinter() override;
};

class JWNetworkDeadline;

namespace jwprinter {

// Time limits of a request to the local scheduler and to a printer's own host.
constexpr int kSchedulerConnectMs = 3000;
constexpr double kSchedulerReadSeconds = 10.0;
constexpr int kDeviceConnectMs = 5000;
constexpr double kDeviceReadSeconds = 5.0;

// A connection to the scheduler for the calling thread (kept per thread and reused), with
// bounded connect and read times; nullptr (and one log line) when the scheduler cannot be
// reached. The caller must not close it.
http_t *scheduler();
// Drops the calling thread's scheduler connection (after a transport error).
void dropScheduler();

// Sends a request on the calling thread's scheduler connection; the response (caller frees it
// with ippDelete) or nullptr, with *status set to a library status. Logs failures with `what`.
ipp_t *schedulerRequest(ipp_t *request, const char *resource, const char *what, JWStatus *status);
// The same for a request whose answer is large (the queue list): the answer is read whole before
// it is parsed.
ipp_t *schedulerRequestLarge(ipp_t *request, const char *resource, const char *what, JWStatus *status);

// Opens a connection to host:port with the given encryption, a connect limit of connectMs and a
// read limit of readSeconds. nullptr when it fails.
http_t *connectWithLimits(const char *host, int port, http_encryption_t encryption, int connectMs,
                          double readSeconds);

// Whether this is the main thread, counting and logging a request made there; false when the
// request must not be sent (JWMainThreadRequests::Refuse).
bool mayRequestHere(const char *what);
bool onMainThread();
// Makes libcups on this thread never prompt for a password (it would read the terminal).
void refusePasswordPrompts();

// "ipp://localhost/printers/<name>", escaped.
QByteArray printerURI(const QString &name);

// A CUPS queue name that may be sent to the scheduler: 1 to 127 bytes of printable UTF-8
// without blanks, "/", "\\", "?", "'", "\"" or "#".
bool isValidQueueName(const QString &name);

// UTF-8 text from the scheduler or a printer; invalid sequences are replaced (and logged once
// per call site with `what`).
QString fromUtf8(const char *text, const char *what = nullptr);

// One IPP value, and a whole attribute (a list when it has several values, else the value).
// Collections become maps, ranges {"lower","upper"}, resolutions {"x","y","units"}, dates
// QDateTime, octet strings QByteArray, enums and integers int.
QVariant ippValue(ipp_attribute_t *attr, int index);
QVariant ippAttributeValue(ipp_attribute_t *attr);
// The attribute as a list of values, whatever its count.
QVariantList ippAttributeList(ipp_attribute_t *attr);
// Every attribute of one group run starting at `attr` (up to the next separator) as a map;
// *next receives the attribute after the run (nullptr at the end).
QVariantMap ippGroupToMap(ipp_t *ipp, ipp_attribute_t *attr, ipp_attribute_t **next);
// Every group of that tag in a response (a queue's attributes, an event's) as a map, in order.
QList<QVariantMap> ippGroupMaps(ipp_t *response, ipp_tag_t group);
// Every attribute of the collection.
QVariantMap ippCollectionToMap(ipp_t *collection);

// A printer's attribute (under its mutex); invalid QVariant when absent.
QVariant attribute(JWPrinter printer, const QString &name);
QString attributeString(JWPrinter printer, const QString &name);
QStringList attributeStrings(JWPrinter printer, const QString &name);
int attributeInt(JWPrinter printer, const QString &name, int fallback = 0);

// A value as a list of strings: a list's entries, or the one value.
QStringList toStringList(const QVariant &value);

// Makes a printer object from the attributes of a queue.
JWPrinter makePrinter(const QVariantMap &attributes);

// The attributes the printer list asks of the scheduler for each queue.
const char *const *listAttributes(int *count);

// Process-wide cache of each queue's state, filled by the printer list and by state reads and
// emptied for a queue when the monitor hears of a change.
// A counter that every forgetting of a queue's state moves on; read it before asking the scheduler
// and pass it to recordQueueState, which then drops replies that a later change made stale.
uint64_t queueStateGeneration();
void recordQueueState(const QString &name, const QVariantMap &attributes, uint64_t askedAt);
void forgetQueueState(const QString &name);
void forgetAllQueueStates();
// The state dictionary made from a queue's attributes.
QVariantMap stateFromAttributes(const QVariantMap &attributes);

// The scheduler's default printer as the last printer list or default query saw it.
void recordServerDefault(const QString &name);

// Tells the main thread, through the printer monitor, that a queue's state changed.
void announceQueueState(const QString &name, const QVariantMap &state);
// The monitor is running (queue states are then trusted longer, since changes invalidate them).
bool monitorRunning();

// Whether a URI's host is `host`, counting every loopback name and address as one host.
bool sameHost(const QString &a, const QString &b);

// Get-Printer-Attributes sent to the printer itself (an ipp: or ipps: device URI), with the
// device time limits (and within `deadline` when given); the response (caller frees it) or
// nullptr, logged with `what`.
ipp_t *deviceRequest(const QString &deviceURI, const char *const *attributes, int count,
                     const QString &queue, const char *what, const JWNetworkDeadline *deadline = nullptr);

} // namespace jwprinter

// The entries of a .strings file ("key" = "value"; comments and C escapes).
QVariantMap JWParseStringsFile(const QByteArray &data);
