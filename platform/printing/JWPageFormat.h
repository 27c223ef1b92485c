// Page formats: a page-format ticket with identity. It holds the orientation, the scale, the paper
// (the sub-ticket of type kJWPaperInfoTicketType, "com.zelto.print.PaperInfoTicket", index 0), the
// formatting printer's identifier and the adjusted page and paper rectangles computed from them.
//
// Adjusted rectangles (points, in the frame of the oriented and scaled page, origin at the top-left
// corner of the imageable area, y growing downwards):
//   page rect  = {0, 0, imageable height / s, imageable width / s}
//   paper rect = {-top margin / s, -left margin / s, (paper height - top margin) / s,
//                 (paper width - left margin) / s}
// where s = scale / 100 and the paper's size and margins are turned with the orientation:
// landscape (2) turns the sheet a quarter to the left (its right edge becomes the top), reverse
// portrait (3) half a turn, reverse landscape (4) a quarter to the right.
#pragma once

#include "JWTicket.h"

extern const QString kJWPageFormatOrientationKey;       // "com.zelto.print.PageFormat.JWOrientation"
extern const QString kJWPageFormatScaleKey;             // "com.zelto.print.PageFormat.JWScaling" (percent)
extern const QString kJWPageFormatFormattingPrinterKey; // "com.zelto.print.PageFormat.FormattingPrinter"
extern const QString kJWPageFormatAdjustedPageRectKey;  // "com.zelto.print.PageFormat.JWAdjustedPageRect"
extern const QString kJWPageFormatAdjustedPaperRectKey; // "com.zelto.print.PageFormat.JWAdjustedPaperRect"

// JWOrientation
enum JWOrientation : uint16_t {
    kJWPortrait = 1,
    kJWLandscape = 2,
    kJWReversePortrait = 3,
    kJWReverseLandscape = 4,
};

// A new page format: portrait, 100 %, the default paper of the user's region (US Letter where the
// measurement system is the US one, else A4) of no printer, rectangles computed.
JWStatus JWPageFormatCreate(JWPageFormat *outFormat);
// A new page-format object with a deep copy of the ticket.
JWStatus JWPageFormatCopy(JWPageFormat format, JWPageFormat *outCopy);
// Replaces dest's contents with a deep copy of source's.
JWStatus JWPageFormatCopyInto(JWPageFormat source, JWPageFormat dest);
// A new page format from a dictionary of JWTicketCreateDict's form.
JWStatus JWPageFormatCreateWithDictionary(const QVariantMap &dict, JWPageFormat *outFormat);
// The underlying ticket, borrowed.
JWTicketRef JWPageFormatGetTicket(JWPageFormat format);
JWStatus JWPageFormatCreateDict(JWPageFormat format, QVariantMap *outDict);

// Orientation 1..4; other values are refused (kJWParamErr). Missing reads as kJWNotFoundErr.
JWStatus JWGetOrientation(JWPageFormat format, uint16_t *outOrientation);
JWStatus JWSetOrientation(JWPageFormat format, uint16_t orientation, bool locked);
// Scale in percent; it must be positive and finite (kJWParamErr otherwise).
JWStatus JWGetScale(JWPageFormat format, double *outScale);
JWStatus JWSetScale(JWPageFormat format, double scale, bool locked);

// The page format's paper, borrowed: valid until the page format's paper ticket changes or the
// page format is released (retain it to keep it). Made from the paper sub-ticket with
// JWPaperCreateWithTicketRef; when the page format has no usable paper ticket, the region's
// default paper is put into it first.
JWStatus JWGetPageFormatPaper(JWPageFormat format, JWPaper *outPaper);
// Puts the paper's ticket into the page format (as JWTicketSetTicket of JWPaperCreateJWTicketRef)
// and recomputes the rectangles without a printer.
JWStatus JWSetPageFormatPaper(JWPageFormat format, JWPaper paper);

// Recomputes the adjusted rectangles from the paper, orientation and scale. With a printer whose
// PPD has the paper's PPD page size (of the same size), that page size's imageable area gives the
// margins; otherwise the paper ticket's own. printer may be NULL.
JWStatus JWPageFormatComputeAdjustedRectsWithPrinter(JWPageFormat format, JWPrinter printer);
// The adjusted rectangles; computed without a printer when they were never computed.
JWStatus JWPageFormatGetAdjustedPageRect(JWPageFormat format, JWRect *outRect);
JWStatus JWPageFormatGetAdjustedPaperRect(JWPageFormat format, JWRect *outRect);

// The formatting printer's identifier ("" when none is set).
QString JWPageFormatGetFormattingPrinter(JWPageFormat format);
JWStatus JWPageFormatSetFormattingPrinter(JWPageFormat format, const QString &printerID);
