// Papers: one sheet size of a printer (or, for a custom paper, of no printer), backed by a paper
// ticket. Sizes and margins are in points.
#pragma once

#include "JWTicket.h"

JWStatus JWPaperCreateCustom(JWPrinter printer, const QString &paperID, const QString &name,
                             double width, double height, const JWRect &margins, JWPaper *outPaper);
// A paper of the given printer's queue with its names, size and margins; flags 1 marks it as
// one the printer lists itself.
JWStatus JWPaperCreateInternal(JWPrinter printer, const QString &paperID, const QString &displayName,
                               const QString &ppdPaperName, const QStringList &otherNames,
                               double width, double height, const JWRect &margins, int flags,
                               JWPaper *outPaper);
JWStatus JWPaperCreateWithTicketRef(JWTicketRef paperTicket, JWPaper *outPaper);
JWStatus JWPaperCreateJWTicketRef(JWPaper paper, JWTicketRef *outTicket);
JWStatus JWPaperGetID(JWPaper paper, QString *outID);
JWStatus JWPaperGetPPDPaperName(JWPaper paper, QString *outName);
JWStatus JWPaperGetWidth(JWPaper paper, double *outWidth);
JWStatus JWPaperGetHeight(JWPaper paper, double *outHeight);
JWStatus JWPaperGetMargins(JWPaper paper, JWRect *outMargins);
bool JWPaperIsCustom(JWPaper paper);
JWStatus JWPaperCreateLocalizedName(JWPaper paper, JWPrinter printer, QString *outName);
QString JWPaperCreatePaperSizeStringPrivate(JWPaper paper);
