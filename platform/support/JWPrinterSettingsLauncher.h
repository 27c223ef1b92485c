// The system's own printer tools, opened from the panel: the add-printer tool and the printer
// settings. They are found on PATH by fixed names only (never from settings or input) and run by
// absolute path with an argument list, without a shell.
#pragma once

#include "printing/JWBase.h"
#include "printing/JWTypes.h"

#include <QString>
#include <QStringList>

// Distributed notification posted when the add-printer tool has added a queue; object the new
// queue's printer ID.
extern const QString kJWAddPrinterTerminateNotification; // "com.zelto.print.addprinter.terminate"

struct JWPrinterTool {
    QString program;        // absolute path; empty when no tool is installed
    QStringList arguments;
    bool isValid() const { return !program.isEmpty(); }
};

// The first installed tool for adding printers (forAdding) or for the printer settings.
JWPrinterTool JWFindPrinterTool(bool forAdding);

// Opens the add-printer tool. When the tool ends, every queue that the scheduler lists now and did
// not list when the tool was opened is announced with kJWAddPrinterTerminateNotification. The
// arguments are reserved (pass 0). kJWNoErr when a tool is being opened (a failure to start it is
// logged), kJWNotFoundErr when none is installed.
JWStatus JWServerLaunchPrinterBrowser(int flags, int reserved);

// Opens the system's printer settings. The arguments are reserved (1, NULL, NULL). The same
// results as JWServerLaunchPrinterBrowser.
JWStatus RXBLaunchSpoolery(int mode, const char *printerID, const char *reserved);

// Opens the queue window of a printer: here, the system's printer settings (the mode is reserved;
// the panel passes 4). kJWParamErr without a printer, else as RXBLaunchSpoolery.
JWStatus RXBCreateAndLaunchPrinterProxy(JWPrinter printer, int mode);
