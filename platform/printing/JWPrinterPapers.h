// Paper calls that take a printer: the paper menu list, custom-paper capability and limits read
// from the printer's PPD, the suggested paper, PPD media-name matching and localized names of PPD
// page sizes. All of them read the printer's open PPD and run on the main thread only.
#pragma once

#include "JWPaper.h"
#include <QVariantList>
#include <cstddef>

// Keys and types of the paper menu list's dictionaries.
extern const QString kJWPaperInfoMenuItemTypeKey;          // "JWPaperInfoMenuItemType"
extern const QString kJWPaperInfoMenuItemIsCurrentKey;     // "JWPaperInfoMenuItemIsCurrent"
extern const QString kJWPaperInfoMenuItemNameKey;          // "JWPaperInfoMenuItemName"
extern const QString kJWPaperInfoMenuItemPaperInfoKey;     // "JWPaperInfoMenuItemPaperInfo"
extern const QString kJWPaperInfoMenuItemMultiplePaperArrayKey; // "JWPaperInfoMenuItemMultiplePaperArray"
extern const QString kJWPaperInfoType;                     // "JWPaperInfoType"
extern const QString kJWPaperInfoMultipleMatchesType;      // "JWPaperInfoMultipleMatchesType"

// The printer's papers for the paper pop-ups, in menu order: the PPD's page sizes (PPD order),
// then, for a printer that takes custom sizes, for the generic printer and for a printer without
// a PPD, the user's custom papers. A printer without a PPD lists the common standard sizes.
//
// Each entry is a QVariantMap:
//   "JWPaperInfoMenuItemType"      "JWPaperInfoType", or "JWPaperInfoMultipleMatchesType" for a group
//   "JWPaperInfoMenuItemIsCurrent" bool: the paper has currentPaper's identifier (false for groups)
//   "JWPaperInfoMenuItemName"      the display name (of the group: its base paper's name)
//   "JWPaperInfoMenuItemPaperInfo" QByteArray of sizeof(JWPaper) bytes holding the paper pointer;
//                                  read it with JWPaperInfoMenuItemGetPaper
//   "JWPaperInfoMenuItemMultiplePaperArray"  (groups only) the variants, entries of the same form
//                                  with type "JWPaperInfoType"; the base paper comes first.
// A group gathers PPD page sizes that share a base keyword (the part before the first ".") and
// their size, when the base keyword itself is among them: "A4" with "A4.Fullbleed" and
// "A4.Borderless"; "A4.Transverse" (turned) stays on its own. Variants whose base is missing are
// listed one by one.
//
// Ownership: each entry also holds a reference to its paper under a private key, so a paper stays
// valid while any copy of the list (or of the entry) lives. Retain it (JWRetain) to keep it longer.
// currentPaper may be NULL.
JWStatus JWPrinterCreatePaperInfoListForMenuPriv(JWPrinter printer, JWPaper currentPaper,
                                                 QVariantList *outList);
// The paper an entry of the menu list refers to (borrowed), or NULL for a malformed entry.
JWPaper JWPaperInfoMenuItemGetPaper(const QVariantMap &menuItem);

// The printer's default paper: the PPD's DefaultPageSize, else US Letter or A4 by the user's
// measurement system.
JWStatus JWPrinterCreateDefaultPaper(JWPrinter printer, JWPaper *outPaper);

// JWPrinterHasCustomPaperSizes and JWPrinterGetCustomPaperSizeHardwareMargins are declared in
// JWPrinter.h and defined with these calls. The hardware margins are the PPD's *HWMargins
// (left, top, right, bottom, points); all four are -1.0 when the PPD gives none. A printer without
// a PPD answers kJWNotFoundErr.

// The custom paper limits in points: largest width and height, then smallest width and height
// (ppdPageSizeLimits, with *MaxMediaWidth/*MaxMediaHeight where the PPD gives no largest size).
// All four stay 0 and kJWNotFoundErr is answered when the printer takes no custom sizes.
JWStatus JWPrinterGetCustomPaperSizeHardwareSheetSize(JWPrinter printer, float *maxWidth,
                                                      float *maxHeight, float *minWidth,
                                                      float *minHeight);

// The printer's paper for a paper it may not have: the same paper when the PPD has it (or takes
// it as a custom size), else the PPD page size closest in width and height (plain keywords before
// variants). outIsSubstitute tells which: true when the suggestion is another paper. The ticket
// always carries a display name. A printer without a PPD suggests the given paper itself.
JWStatus RXBCreateSuggestedPaper(JWPrinter printer, JWTicketRef paperTicket, JWTicketRef *outSuggested,
                                 bool *outIsSubstitute);
JWStatus RXBCreateSuggestedPaper(JWPrinter printer, const QVariantMap &paperDict,
                                 JWTicketRef *outSuggested, bool *outIsSubstitute);

// The PPD PageSize keyword of the paper, written NUL-terminated into buf (bufsize bytes).
// ppd may be NULL (the printer's PPD is used); printer may be NULL when ppd is given.
// Matching, first hit wins:
//   1. the paper's PPD name is a PageSize of the PPD whose size is the paper's;
//   2. the first PageSize of the paper's size, plain keywords before variants;
//   3. "Custom.WxH" (points) when the PPD takes custom sizes and the size lies within its limits;
//   4. a PageSize of the paper's size turned (width and height exchanged).
// "The paper's size" means width and height each within 2 points (strictly less).
// outFound: a name was written. outTurned (second flag): the match needs the page turned (case 4),
// so the paper is not printable as it stands. outCustom (third flag, may be NULL): the name is a
// custom size. No match, or a name that does not fit buf, answers status 0 with outFound false and
// an empty buf. No PPD: kJWNotFoundErr; a bad paper or buffer: kJWParamErr.
JWStatus getMatchedMediaNameFromPrinter(JWPrinter printer, JWTicketRef paperTicket, ppd_file_t *ppd,
                                        char *buf, size_t bufsize, bool *outFound,
                                        bool *outTurned, bool *outCustom);
JWStatus getMatchedMediaNameFromPrinter(JWPrinter printer, const QVariantMap &paperDict,
                                        ppd_file_t *ppd, char *buf, size_t bufsize, bool *outFound,
                                        bool *outTurned, bool *outCustom);

// A printer's paper named by the printer's own strings (its IPP strings file: "media.<PWG name>",
// with the variant's words after it, "(Borderless)"); a null QString when they do not name it, or
// for a custom size.
QString JWPaperNameFromPrinterStrings(JWPaper paper, const QVariantMap &strings);

// The printer's text for a PageSize keyword (the PPD choice text, UTF-8); for "Custom.WxH" a
// size text; a null QString when the printer's PPD has no such page size.
QString RXBCreateLocalizedNameFromPPDChoiceName(JWPrinter printer, const QString &ppdPaperName);
