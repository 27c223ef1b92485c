// The call of the PDF writer module (platform/pdfwriter), which JWWritePDFFile loads on first
// use: JWWritePDFFile's own contract, without the loading.
#pragma once

#include "JWPDFFile.h"

extern "C" JWStatus jwPDFWriterWrite(const QString &sourcePDF, const QString &destPath, const JWPDFFileOptions &options,
                                     QString *outError);

// The module's file name, beside the printing library's own.
#define JW_PDF_WRITER_MODULE "libfendrel_pdfwriter.so"
