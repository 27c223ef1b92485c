// Printers: CUPS queues of the scheduler that CUPS_SERVER (or the system) names, and the generic
// printer (identifier " "). A printer keeps its PPD open for its whole life.
#pragma once

#include <atomic>
#include <memory>

#include "JWTypes.h"
#include <QByteArray>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QObject;

typedef struct ppd_file_s ppd_file_t;

extern const QString kJWGenericPrinterID; // " "

// The local server's queues (server NULL: the one libcups is pointed at), as an owned list of
// retained printers (release each), from one CUPS-Get-Printers request.
JWStatus JWServerCreatePrinterList(const char *server, QList<JWPrinter> *outList);
// A printer for a queue name (or kJWGenericPrinterID), retained; NULL when there is no such
// queue or the scheduler cannot be reached.
JWPrinter JWPrinterCreateFromPrinterID(const QString &printerID);
JWStatus JWCreateGenericPrinter(JWPrinter *outPrinter);

QString JWPrinterGetID(JWPrinter printer);
// The queue's human name (its description, printer-info), else its identifier.
QString JWPrinterGetName(JWPrinter printer);
QString JWPrinterGetLocation(JWPrinter printer);
QString JWPrinterGetMakeAndModelName(JWPrinter printer);
// PNG data: the picture the scheduler keeps for the queue, else a drawn generic printer.
JWStatus JWPrinterGetIconData(JWPrinter printer, QByteArray *outData);
JWStatus JWPrinterCopyDeviceURI(JWPrinter printer, QString *outURI);
// The device URI in its full normal form (QUrl::FullyEncoded: scheme and host in lower case, one
// percent-encoding), made once per printer object and safe from any thread, so that a worker can
// make it for every queue of a list before the main thread compares them; empty when none.
QString JWPrinterGetNormalDeviceURI(JWPrinter printer);
JWStatus JWPrinterCopyDescriptionURL(JWPrinter printer, QString *outURL);
// {"printer-state": 3|4|5, "printer-state-reasons": [..], "printer-state-message": ..,
//  "printer-is-accepting-jobs": bool}
JWStatus JWPrinterCopyState(JWPrinter printer, QVariantMap *outState);
// An IPP attribute of the queue (asked of the scheduler once when the printer does not hold it);
// other keys name the PPD attribute of the same words run together ("PC WSItem Kind" reads
// *PCWSItemKind). Invalid QVariant when there is none.
QVariant JWPrinterGetPrinterValue(JWPrinter printer, const QString &attributeName);

bool JWPrinterIsWiskel(JWPrinter printer);        // driverless (IPP Everywhere) queue
bool JWPrinterIsFax(JWPrinter printer);
bool JWPrinterIsClass(JWPrinter printer);
bool JWPrinterIsRemote(JWPrinter printer);
bool JWPrinterIsDirectConnect(JWPrinter printer);
bool JWPrinterIsFavorite(JWPrinter printer);
bool JWPrinterIsAllowed(JWPrinter printer);
bool JWPrinterIsLocked(JWPrinter printer);
bool JWPrinterIsDefault(JWPrinter printer);
JWStatus JWPrinterCanDuplex(JWPrinter printer, bool *outCanDuplex);
JWStatus JWPrinterHasCustomPaperSizes(JWPrinter printer, bool *outHas);
JWStatus JWPrinterGetCustomPaperSizeHardwareMargins(JWPrinter printer, float *left, float *top,
                                                    float *right, float *bottom);

// The printer's open PPD, borrowed: valid while the printer lives; for the main thread (a worker
// may open it first: JWPrinterLoadPPDAsync), which then asks the scheduler only when it must.
ppd_file_t *JWPrinterGetPPD(JWPrinter printer);
// The printer's PPD when it is open already, else NULL; never asks the scheduler.
ppd_file_t *JWPrinterGetOpenPPD(JWPrinter printer);
// The local path of the printer's PPD file (for a worker that opens its own handle).
QString JWPrinterGetPPDPath(JWPrinter printer);

// Makes the printer the user's default: the "Default" line of the user's lpoptions file, as
// `lpoptions -d` writes it (other lines and their options are kept).
JWStatus JWPrinterSetDefault(JWPrinter printer);
// The user's default printer's identifier: LPDEST/PRINTER, else the user's lpoptions default,
// else the scheduler's default; empty when there is none.
QString ZNWCopyDefaultPrinterName();
// The user's own lpoptions file, where the default printer above is read and written.
QString JWPrinterUserLpoptionsPath();
// Resumes a stopped queue (IPP Resume-Printer) and makes it accept jobs again when it did not.
// kJWNotFoundErr for no such queue, kJWPermissionErr when the scheduler wants an administrator,
// kJWServerErr when it cannot be reached or refuses, kJWParamErr for a malformed name.
JWStatus ZNWQueueResume(const QString &queueName);

// The information dictionary of a driverless printer, asked of the printer itself (its device
// URI must be ipp: or ipps:): an invalid QVariant when there is none, else a QVariantMap with
//   "ippPresets"          [{"ippPresetsChoice": preset name, "ippPresetsOptions": {IPP attribute:
//                          value, ...}}] from job-presets-supported
//   "mediaReady"          [self-describing media names] from media-ready (or media-col-ready)
//   "finishingTemplates"  [{"finishingTemplateChoice": keyword, "finishingTemplateText": text}]
//   "localizedStrings"    {key: text} from the printer's strings file (fetched only from the
//                          device's own host), with each choice also under its bare IPP keyword
//                          and its PPD keyword
// A key is absent when the printer has nothing for it. Thread-safe; blocks for at most a few
// seconds per connection (never call it on the main thread).
extern const QString kJWPrinterInfoLocalizedStringsKey;   // "localizedStrings"
extern const QString kJWPrinterInfoIPPPresetsKey;         // "ippPresets"
extern const QString kJWPrinterInfoMediaReadyKey;         // "mediaReady"
extern const QString kJWPrinterInfoFinishingTemplatesKey; // "finishingTemplates"
// Asks the printer itself, within one total deadline of a few seconds; setting *cancelled ends the
// network work at once (the call then answers an invalid value).
QVariant RXBPrinterCopyPrinterInfoDictionary(JWPrinter printer, std::shared_ptr<const std::atomic<bool>> cancelled = {});

// Online/offline monitoring on (1) or off (0); see JWPrinterMonitor.h for what it reports.
void JWMonitorOnlineOfflineState(int enable);

// ---- network work and the main thread ----
// The scheduler is the network too (a print server may be across one, or hung): the main thread
// sends it nothing. A request that still comes from the main thread is counted and logged; under
// Refuse it fails as if the server could not be reached (tests prove a path asks nothing there).
enum class JWMainThreadRequests { Allow, Refuse };
void JWSetMainThreadRequests(JWMainThreadRequests policy);
// Requests to the scheduler or a printer attempted on the main thread since the process began.
int JWMainThreadRequestCount();
// Runs `work` on the printing library's own worker pool, which is never waited for at exit: work
// for a printer that does not answer cannot hold up the application's end.
void JWRunNetworkWork(std::function<void()> work);
// The queue's state asked afresh on a worker; `done` runs on the main thread unless `context`
// went away. (JWPrinterCopyState on the main thread answers from what is known and refreshes
// in the background: a queue whose refreshed state differs is announced by the printer monitor's
// printerStateChanged.)
void JWPrinterCopyStateAsync(JWPrinter printer, QObject *context,
                             std::function<void(JWStatus status, const QVariantMap &state)> done);
// Fetches and opens the printer's PPD on a worker when it is not open yet; `done` runs on the
// main thread (unless `context` went away) once JWPrinterGetPPD answers without a request: at
// once, before this returns, when the PPD is open already (or the printer needs none).
void JWPrinterLoadPPDAsync(JWPrinter printer, QObject *context, std::function<void()> done);
// JWPrinterSetDefault on a worker; when calls overlap the last one made wins. `done`, when given,
// gets the status on the main thread unless `context` went away.
void JWPrinterSetDefaultAsync(JWPrinter printer, QObject *context = nullptr,
                              std::function<void(JWStatus status)> done = {});
// The user's default printer, found and made ready (its PPD open) on a worker; `done` gets it
// retained (the callee releases it) or NULL, on the main thread unless `context` went away, with
// kJWServerErr when the scheduler could not be reached.
void JWCopyDefaultPrinterAsync(QObject *context, std::function<void(JWStatus status, JWPrinter printer)> done);

