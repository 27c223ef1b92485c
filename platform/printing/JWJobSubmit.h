// The end of a print request: the spooled document handed to a CUPS queue with the job's
// attributes, or written to the destination the user chose instead of a printer.
#pragma once

#include "JWJobAttributes.h"
#include "JWPDFFile.h"
#include <QFuture>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

enum : JWStatus {
    kJWDestinationUnsupportedErr = -9931, // a destination type this library does not deliver to
};

struct JWJobSubmitResult {
    JWStatus status = kJWNoErr;
    int jobID = 0;
    QString message; // why it failed, as the scheduler put it
};

// Submits the document at documentPath (of type mimeType, "application/pdf" when empty) to the
// queue of the scheduler that CUPS_SERVER names, as one job made from the print settings and the
// queue's own PPD. Blocks on the network: call it from a worker thread (JWJobSubmitAsync).
// kJWParamErr for a bad queue name, type or unsendable secret, kJWIOErr when the document cannot
// be read, kJWNotFoundErr for a queue the scheduler does not have, kJWServerErr when the
// scheduler cannot be reached or refuses the job or its document (no job is left waiting).
JWStatus JWJobSubmit(const QString &queue, const QString &documentPath, const QString &mimeType,
                     const QVariantMap &settings, int *outJobID,
                     const JWJobAttributeContext &context = {}, QString *outError = nullptr);

// JWJobSubmit on the global thread pool; `done` runs on receiver's thread (the application's
// when receiver is null) without the caller waiting, and not at all once receiver is gone.
QFuture<JWJobSubmitResult> JWJobSubmitAsync(const QString &queue, const QString &documentPath,
                                            const QString &mimeType, const QVariantMap &settings,
                                            QObject *receiver,
                                            std::function<void(const JWJobSubmitResult &)> done,
                                            const JWJobAttributeContext &context = {});

// The same for a print-settings object: its dictionary is taken on the calling thread (the
// object is not for sharing between threads), the job is sent from the global thread pool.
QFuture<JWJobSubmitResult> JWJobSubmitAsync(const QString &queue, const QString &documentPath,
                                            const QString &mimeType, JWPrintSettings settings,
                                            QObject *receiver,
                                            std::function<void(const JWJobSubmitResult &)> done,
                                            const JWJobAttributeContext &context = {});

// Where a finished print request goes.
struct JWDestinationRequest {
    quint16 destinationType = 1; // JWDestinationType: 1 printer, 2 file, 3 fax, 4 PDF viewer, 5 workflow
    QString destinationFormat;   // file: "application/pdf" (the default) or "application/postscript"
    QUrl destinationURL;         // file: a local file URL
    QString queueName;           // printer and fax
    QString documentPath;        // the spooled PDF
    QVariantMap printSettings;
    QStringList documentTags;    // keywords of a PDF file
    // Document information and security of a PDF; without it, from "PDF_AUX_DICTIONARY".
    std::optional<JWPDFFileOptions> pdfOptions;
    JWJobAttributeContext jobContext;
    bool openInViewer = false; // viewer: open the written file with the desktop's PDF viewer
};

struct JWDestinationResult {
    JWStatus status = kJWNoErr;
    int jobID = 0;      // printer and fax
    QString outputPath; // file and viewer
    QString message;
};

// Delivers a print request by its destination type: 1 and 3 submit to the queue, 2 writes the
// PDF or PostScript file, 4 writes the PDF to a private temporary folder and opens it when asked,
// 5 writes it there too and runs the workflow item (the destination URL) on it, answering
// kJWDestinationUnsupportedErr when there is no local item. Blocks: call it from a worker thread.
JWStatus JWSaveDocumentForDestination(const JWDestinationRequest &request, JWDestinationResult *outResult);
