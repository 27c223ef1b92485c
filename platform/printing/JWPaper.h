// Papers: one sheet size of a printer (or, for a custom paper, of no printer), backed by a paper
// ticket. Sizes and margins are in points. A paper is immutable once made, so it may be shared
// between threads; the calls that read a printer's PPD run on the main thread only.
//
// The paper ticket (type kJWPaperInfoTicketType, "com.zelto.print.PaperInfoTicket") holds:
//   kJWPaperInfoPaperIDKey          "com.zelto.print.PaperInfo.JWPaperName"       string, the identifier
//   kJWPaperInfoDisplayNameKey      "com.zelto.print.PaperInfo.JWDisplayName"     string
//   kJWPaperInfoPPDPaperNameKey     "com.zelto.print.PaperInfo.ppd.JWPaperName"   string, PPD PageSize keyword
//   kJWPaperInfoOtherNamesKey       "com.zelto.print.PaperInfo.JWOtherNames"      list of strings
//   kJWPaperInfoPaperRectKey        "com.zelto.print.PaperInfo.JWUnadjustedPaperRect"  JWRect:
//                                   top 0, left 0, bottom = height, right = width
//   kJWPaperInfoPageRectKey         "com.zelto.print.PaperInfo.JWUnadjustedPageRect"   JWRect, the
//                                   imageable area in the same frame: top = top margin, left = left
//                                   margin, bottom = height - bottom margin, right = width - right margin
//   kJWPaperInfoCustomPaperKey      "com.zelto.print.PaperInfo.JWCustomPaper"     bool, a user's custom paper
//   kJWPaperInfoPrinterIDKey        "com.zelto.print.PaperInfo.JWPrinterID"       string, the printer's queue
//                                   name (absent for a paper of no printer)
//   kJWPaperInfoPPDPaperCodeNameKey "JWPPDPaperCodeName"  string: the PPD paper name, or the display
//                                   name when the paper has none (presets show it as the paper's name)
// The rectangles are written with JWTicketSetJWRect and read back with JWTicketGetThisJWRect.
#pragma once

#include "JWTicket.h"
#include <QStringList>

typedef struct ppd_file_s ppd_file_t;

extern const QString kJWPaperInfoPaperIDKey;
extern const QString kJWPaperInfoDisplayNameKey;
extern const QString kJWPaperInfoPPDPaperNameKey;
extern const QString kJWPaperInfoOtherNamesKey;
extern const QString kJWPaperInfoPaperRectKey;
extern const QString kJWPaperInfoPageRectKey;
extern const QString kJWPaperInfoCustomPaperKey;
extern const QString kJWPaperInfoPrinterIDKey;
extern const QString kJWPaperInfoPPDPaperCodeNameKey;

// The flag of JWPaperCreateInternal: the paper is one the printer lists itself.
enum : int { kJWPaperFlagPrinterPaper = 1 };

// A user's custom paper (JWPaperIsCustom answers true). The name is both its display name and its
// PPD paper name; printer may be NULL (a paper of no printer) and is retained otherwise.
JWStatus JWPaperCreateCustom(JWPrinter printer, const QString &paperID, const QString &name,
                             double width, double height, const JWRect &margins, JWPaper *outPaper);
// A plain (not custom) paper of the given printer, or of none.
JWStatus JWPaperCreate(JWPrinter printer, const QString &paperID, const QString &displayName,
                       const QString &ppdPaperName, double width, double height,
                       const JWRect &margins, JWPaper *outPaper);
// A paper of the given printer's queue with its names, size and margins; flags 1 marks it as
// one the printer lists itself.
JWStatus JWPaperCreateInternal(JWPrinter printer, const QString &paperID, const QString &displayName,
                               const QString &ppdPaperName, const QStringList &otherNames,
                               double width, double height, const JWRect &margins, int flags,
                               JWPaper *outPaper);
// A paper from a paper ticket, or from a paper ticket's dictionary (JWTicketCreateDict form).
// Needs an identifier or a PPD name and a positive size; kJWInvalidTicketErr otherwise. The paper
// records the ticket's printer identifier but holds no printer.
JWStatus JWPaperCreateWithTicketRef(JWTicketRef paperTicket, JWPaper *outPaper);
JWStatus JWPaperCreateWithTicketRef(const QVariantMap &paperDict, JWPaper *outPaper);
// A new paper ticket describing the paper (the caller releases it with JWTicketRelease).
JWStatus JWPaperCreateJWTicketRef(JWPaper paper, JWTicketRef *outTicket);

JWStatus JWPaperGetID(JWPaper paper, QString *outID);
JWStatus JWPaperGetDisplayName(JWPaper paper, QString *outName);
JWStatus JWPaperGetPPDPaperName(JWPaper paper, QString *outName);
JWStatus JWPaperGetOtherNames(JWPaper paper, QStringList *outNames);
JWStatus JWPaperGetWidth(JWPaper paper, double *outWidth);
JWStatus JWPaperGetHeight(JWPaper paper, double *outHeight);
JWStatus JWPaperGetMargins(JWPaper paper, JWRect *outMargins);
// The queue name of the printer the paper belongs to; empty for a paper of no printer.
JWStatus JWPaperGetPrinterID(JWPaper paper, QString *outPrinterID);
// The printer the paper was made for (borrowed; NULL for papers made from tickets or of no printer).
JWPrinter JWPaperGetPrinter(JWPaper paper);
bool JWPaperIsCustom(JWPaper paper);
int JWPaperGetFlags(JWPaper paper);

// The paper's name as the given printer shows it: the text of the printer's PPD PageSize choice
// for the paper's PPD name; for a custom paper (or a printer without that choice) the paper's own
// display name; for a paper without one, the printer's text for the page size of the paper's
// size; else a name from the standard media table; else the identifier.
JWStatus JWPaperCreateLocalizedName(JWPaper paper, JWPrinter printer, QString *outName);
// The paper's size as text in the user's unit: "8.50 by 11.00 inches" or "210 by 297 mm".
QString JWPaperCreatePaperSizeStringPrivate(JWPaper paper);

// A paper ticket for a PageSize keyword of the PPD, "Custom.WxH[unit]" included when the PPD takes
// custom sizes; kJWNotFoundErr for a name the PPD does not have, kJWParamErr without PPD or name.
JWStatus JWCreatePaperInfoTicketFromPPDPaperName(ppd_file_t *ppd, const QString &ppdPaperName,
                                                 JWTicketRef *outTicket);

// A display name for a media name with no printer: a PPD keyword ("A4"), a self-describing PWG
// name ("iso_a4_210x297mm", "roll_max_8.5x20.00in") or a legacy name; the name itself when it
// names no known size. flags: 0 (no other value is defined).
QString RXBCreateLocalizedPaperName2(const QString &mediaName, int flags);
