// Printers: CUPS queues of the scheduler that CUPS_SERVER (or the system) names, and the generic
// printer (identifier " "). A printer keeps its PPD open for its whole life.
#pragma once

#include "JWTypes.h"
#include <QByteArray>
#include <QStringList>
#include <QVariantMap>

typedef struct _ppd_file_s ppd_file_t;

extern const QString kJWGenericPrinterID; // " "

// The local server's queues (server NULL: the one libcups is pointed at), as an owned list of
// retained printers.
JWStatus JWServerCreatePrinterList(const char *server, QList<JWPrinter> *outList);
JWPrinter JWPrinterCreateFromPrinterID(const QString &printerID);
JWStatus JWCreateGenericPrinter(JWPrinter *outPrinter);

QString JWPrinterGetID(JWPrinter printer);
QString JWPrinterGetName(JWPrinter printer);
QString JWPrinterGetLocation(JWPrinter printer);
QString JWPrinterGetMakeAndModelName(JWPrinter printer);
JWStatus JWPrinterGetIconData(JWPrinter printer, QByteArray *outData);
JWStatus JWPrinterCopyDeviceURI(JWPrinter printer, QString *outURI);
JWStatus JWPrinterCopyDescriptionURL(JWPrinter printer, QString *outURL);
// {"printer-state": 3|4|5, "printer-state-reasons": [..], "printer-state-message": ..,
//  "printer-is-accepting-jobs": bool}
JWStatus JWPrinterCopyState(JWPrinter printer, QVariantMap *outState);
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

// The printer's open PPD, borrowed: valid while the printer lives; main thread only.
ppd_file_t *JWPrinterGetPPD(JWPrinter printer);
// The local path of the printer's PPD file (for a worker that opens its own handle).
QString JWPrinterGetPPDPath(JWPrinter printer);

JWStatus JWPrinterSetDefault(JWPrinter printer);
QString ZNWCopyDefaultPrinterName();
JWStatus ZNWQueueResume(const QString &queueName);
