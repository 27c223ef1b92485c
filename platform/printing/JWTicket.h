// Tickets: the library's keyed stores behind print settings, page formats and papers. A ticket has a
// type (its key when stored as a sub-ticket of another), items (QVariant values, some locked), and
// sub-tickets kept by type and index.
#pragma once

#include "JWTypes.h"
#include <QVariantMap>

// Well-known ticket types and item keys.
extern const QString kJWPrintSettingsTicketType;   // "com.zelto.print.PrintSettingsTicket"
extern const QString kJWPageFormatTicketType;      // "com.zelto.print.PageFormatTicket"
extern const QString kJWPaperInfoTicketType;       // "com.zelto.print.PaperInfoTicket"

JWStatus JWTicketCreate(const QString &type, JWTicketRef *outTicket);
JWStatus JWTicketCopy(JWTicketRef ticket, JWTicketRef *outCopy);           // deep copy
JWTicketRef JWTicketRetain(JWTicketRef ticket);
void JWTicketRelease(JWTicketRef ticket);
QString JWTicketGetType(JWTicketRef ticket);

// Sub-tickets by type and index: Get is borrowed, Set retains the sub-ticket (replacing one there).
JWStatus JWTicketGetTicket(JWTicketRef ticket, const QString &type, int index, JWTicketRef *outSub);
JWStatus JWTicketSetTicket(JWTicketRef ticket, JWTicketRef sub, int index);
JWStatus JWTicketRemoveTicket(JWTicketRef ticket, const QString &type, int index);

// Items: an invalid QVariant removes the key. A locked item refuses unlocked writes.
JWStatus JWTicketGetItem(JWTicketRef ticket, const QString &key, QVariant *outValue);
JWStatus JWTicketSetItem(JWTicketRef ticket, const QString &key, const QVariant &value, bool locked);
QVariant JWTicketGetThisTypedItem(JWTicketRef ticket, const QString &key, QMetaType::Type type);
JWRect JWTicketGetThisJWRect(JWTicketRef ticket, const QString &key);
JWStatus JWTicketSetJWRect(JWTicketRef ticket, const QString &key, const JWRect &r, bool locked);
QString JWTicketGetRZString(JWTicketRef ticket, int index, int flags, const QString &key);
JWStatus JWTicketSetRZString(JWTicketRef ticket, const QString &clientID, const QString &key,
                             const QString &value, bool locked);

// The ticket as a property list: items, and each sub-ticket as a nested map under its type
// (a list when it has several indexes). The Mutable form is a detached copy the caller may edit.
JWStatus JWTicketCreateDict(JWTicketRef ticket, QVariantMap *outDict);
JWStatus JWTicketCreateMutableDict(JWTicketRef ticket, QVariantMap *outDict);
JWStatus JWTicketCreateFromDict(const QVariantMap &dict, const QString &type, JWTicketRef *outTicket);
