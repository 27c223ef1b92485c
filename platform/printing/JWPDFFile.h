// The file destinations of a print job: the spooled PDF written as a PDF file with document
// information and security (AES-256 encryption), or converted to PostScript. Files appear
// whole or not at all: each is written next to its destination and renamed into place.
#pragma once

#include "JWBase.h"
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Keys of the PDF's auxiliary information as the save accessory stores it under the print
// setting "PDF_AUX_DICTIONARY".
extern const QString kJWPDFAuxDictionaryKey;        // "PDF_AUX_DICTIONARY"
extern const QString kJWPDFContextAuthorKey;        // "kDVPDFContextAuthor"
extern const QString kJWPDFContextTitleKey;         // "kDVPDFContextTitle"
extern const QString kJWPDFContextSubjectKey;       // "kDVPDFContextSubject"
extern const QString kJWPDFContextKeywordsKey;      // "kDVPDFContextKeywords"
extern const QString kJWPDFContextUserPasswordKey;  // "kDVPDFContextUserPassword"
extern const QString kJWPDFContextOwnerPasswordKey; // "kDVPDFContextOwnerPassword"
extern const QString kJWPDFContextAllowsPrintingKey; // "kDVPDFContextAllowsPrinting"
extern const QString kJWPDFContextAllowsCopyingKey;  // "kDVPDFContextAllowsCopying"
extern const QString kJWPDFContextKeyLengthKey;     // "kDVPDFContextEncryptionKeyLength"

enum : JWStatus {
    kJWPDFPasswordErr = -9930, // a password that cannot protect the file as asked
};

struct JWPDFFileOptions {
    // Document information; a null string keeps the source's value, an empty one removes it.
    QString title, author, subject, keywords;
    // Needed to open the file; empty: the file opens without a password.
    QString userPassword;
    // Needed for the rights that are not allowed; empty with a restriction: a random one is made,
    // so the restriction cannot be lifted by an empty password.
    QString ownerPassword;
    bool allowPrinting = true;
    bool allowCopying = true;
    // AES-128 instead of AES-256, for readers that predate AES-256 (PDF 1.6); only a caller
    // that asks gets it. RC4 is never written.
    bool aes128 = false;

    // Whether the file is encrypted at all.
    bool encrypts() const { return !userPassword.isEmpty() || !ownerPassword.isEmpty() || !allowPrinting || !allowCopying; }
};

// The options from a "PDF_AUX_DICTIONARY" value, with the document tags as keywords (joined with
// ", "). The security dialog's own keys ("restrictOpenDocKey", "restrictCopyKey",
// "restrictPrintKey") are understood too.
JWPDFFileOptions JWPDFFileOptionsFromAuxDictionary(const QVariantMap &aux, const QStringList &tags = {});

// Copies the PDF at sourcePDF to destPath with the given information and security. The key
// length the settings carry is not looked at (the save accessory always writes 128 there):
// encryption is AES-256 unless options.aes128 asks for AES-128.
// kJWIOErr when the source cannot be read or the destination not written (the destination then
// is as it was before), kJWPDFPasswordErr for an unusable password, kJWParamErr for bad paths.
JWStatus JWWritePDFFile(const QString &sourcePDF, const QString &destPath, const JWPDFFileOptions &options,
                        QString *outError = nullptr);

// Converts the PDF at sourcePDF to PostScript at destPath with the system's pdftops (run by
// absolute path, no shell). Blocks until done: call it from a worker thread.
JWStatus JWWritePostScriptFile(const QString &sourcePDF, const QString &destPath, QString *outError = nullptr);

// The absolute path of the pdftops program, or empty when it is not installed.
QString JWPDFToPSProgram();
