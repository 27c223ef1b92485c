// Tickets: the library's keyed stores behind print settings, page formats and papers. A ticket has a
// type (its key when stored as a sub-ticket of another), items (QVariant values, some locked), and
// sub-tickets kept by type and index.
//
// Ownership follows the library's rule: JWTicketCreate*/JWTicketCopy give the caller a reference
// it releases with JWTicketRelease (or JWRelease); JWTicketGetTicket answers a borrowed one.
// A ticket is not locked against concurrent use: one thread at a time (the main thread, as a rule).
//
// Dictionary form (JWTicketCreateDict / JWTicketCreateFromDict): every item under its key, the
// ticket's own type under kJWTicketTypeKey, and each sub-ticket as a nested map (itself carrying
// kJWTicketTypeKey = its type) under its dictionary key: the paper sub-ticket under
// kJWPaperInfoSubTicketKey ("com.zelto.print.subTicket.paper_info_ticket"), any other under its
// type. A type with several indexes holds a list of such maps in index order. A nested map (or a
// list of them) is read back as a sub-ticket exactly when its type's dictionary key is the key it
// is under. Locks are not part of the dictionary form.
#pragma once

#include "JWTypes.h"
#include <QStringList>
#include <QVariantMap>

// Well-known ticket types and item keys.
extern const QString kJWPrintSettingsTicketType;   // "com.zelto.print.PrintSettingsTicket"
extern const QString kJWPageFormatTicketType;      // "com.zelto.print.PageFormatTicket"
extern const QString kJWPaperInfoTicketType;       // "com.zelto.print.PaperInfoTicket"
extern const QString kJWTicketTypeKey;             // "com.zelto.print.ticket.type"
extern const QString kJWPaperInfoSubTicketKey;     // "com.zelto.print.subTicket.paper_info_ticket"

// The key under which a sub-ticket of that type appears in the dictionary form.
QString JWTicketDictKeyForType(const QString &type);

JWStatus JWTicketCreate(const QString &type, JWTicketRef *outTicket);
JWStatus JWTicketCopy(JWTicketRef ticket, JWTicketRef *outCopy);           // deep copy, locks kept
JWTicketRef JWTicketRetain(JWTicketRef ticket);
void JWTicketRelease(JWTicketRef ticket);
QString JWTicketGetType(JWTicketRef ticket);

// Sub-tickets by type and index: Get is borrowed, Set retains the sub-ticket (replacing one there).
// Set stores the sub-ticket under its own type; index must be 0..count (count appends).
// A ticket cannot hold itself or one of its ancestors (kJWParamErr).
JWStatus JWTicketGetTicket(JWTicketRef ticket, const QString &type, int index, JWTicketRef *outSub);
JWStatus JWTicketSetTicket(JWTicketRef ticket, JWTicketRef sub, int index);
JWStatus JWTicketRemoveTicket(JWTicketRef ticket, const QString &type, int index);
// How many sub-tickets of that type the ticket holds (0 for none or a NULL ticket).
int JWTicketGetTicketCount(JWTicketRef ticket, const QString &type);
// The types of the ticket's sub-tickets, sorted.
QStringList JWTicketCopySubTicketTypes(JWTicketRef ticket);

// Items: an invalid QVariant removes the key. A locked item refuses unlocked writes and removals
// (kJWItemLockedErr); a locked write replaces it and keeps it locked. Get answers kJWNotFoundErr
// for a missing key.
JWStatus JWTicketGetItem(JWTicketRef ticket, const QString &key, QVariant *outValue);
JWStatus JWTicketSetItem(JWTicketRef ticket, const QString &key, const QVariant &value, bool locked);
bool JWTicketIsItemLocked(JWTicketRef ticket, const QString &key);
// The item keys, sorted.
QStringList JWTicketCopyItemKeys(JWTicketRef ticket);
// Whether values of that meta type are numbers to a ticket, read and converted as such
// (booleans and texts are not).
bool JWTicketIsNumberType(int metaTypeId);
// The item converted to the type (numbers between number types, "true"/"false" text to a bool);
// an invalid QVariant when it is missing or does not convert.
QVariant JWTicketGetThisTypedItem(JWTicketRef ticket, const QString &key, QMetaType::Type type);
// Rectangles are stored as a list of four numbers: top, left, bottom, right. A missing or
// malformed item reads as the empty rectangle.
JWRect JWTicketGetThisJWRect(JWTicketRef ticket, const QString &key);
JWStatus JWTicketSetJWRect(JWTicketRef ticket, const QString &key, const JWRect &r, bool locked);
// A string item; index and flags are accepted for callers' sake and must be 0. A null QString when
// the item is missing or not text.
QString JWTicketGetRZString(JWTicketRef ticket, int index, int flags, const QString &key);
// Writes a string item; clientID names the writer (kept for diagnostics). An empty value removes it.
JWStatus JWTicketSetRZString(JWTicketRef ticket, const QString &clientID, const QString &key,
                             const QString &value, bool locked);
// A counter that grows with every change of the ticket's own items and sub-ticket slots (not of
// the contents of its sub-tickets); for caches built from a ticket.
quint64 JWTicketGetGeneration(JWTicketRef ticket);

// The ticket as a property list (see above). The Mutable form is a detached copy the caller may
// edit (both are values; the distinction is kept for callers).
JWStatus JWTicketCreateDict(JWTicketRef ticket, QVariantMap *outDict);
JWStatus JWTicketCreateMutableDict(JWTicketRef ticket, QVariantMap *outDict);
// A new ticket of the given type (empty: the dictionary's kJWTicketTypeKey; neither: kJWParamErr)
// from a dictionary of the form above.
JWStatus JWTicketCreateFromDict(const QVariantMap &dict, const QString &type, JWTicketRef *outTicket);
