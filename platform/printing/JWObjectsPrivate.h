// Inside the printing library: the ticket, print-settings, page-format, session and preset objects.
// For the library's own sources and its tests only.
#pragma once

#include "JWBase.h"
#include "JWTicket.h"
#include "JWTypes.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

struct JWOpaqueTicket : JWObject {
    struct Item {
        QVariant value;
        bool locked = false;
    };

    QString type;
    QMap<QString, Item> items;
    // Retained sub-tickets by type, index order, no gaps.
    QMap<QString, QList<JWTicketRef>> subTickets;
    QMap<QString, QString> writers; // key -> client identifier of its last string writer
    quint64 generation = 1;

    ~JWOpaqueTicket() override;
    void changed() { ++generation; }
};

// Print settings and page formats: an object with identity around a ticket it owns.
struct JWTicketBaseObject : JWObject {
    JWTicketRef ticket = nullptr; // retained
    bool usingRemoteObjects = false;

    ~JWTicketBaseObject() override;
    // Called just before the object's ticket is swapped for another, for state derived from it.
    virtual void willReplaceTicket() {}
};

struct JWOpaquePrintSettings : JWTicketBaseObject {};

struct JWOpaquePageFormat : JWTicketBaseObject {
    // The paper answered by JWGetPageFormatPaper and the paper ticket it was made from (both
    // retained, so the ticket's address cannot be reused while the cache names it).
    JWPaper cachedPaper = nullptr;
    JWTicketRef cachedPaperTicket = nullptr;
    quint64 cachedPaperGeneration = 0;

    ~JWOpaquePageFormat() override;
    void dropPaperCache();
    void willReplaceTicket() override { dropPaperCache(); }
};

// Print settings and page formats are made, copied and turned into dictionaries alike: they
// differ only in their ticket's type and in what they derive from the ticket.
namespace jwticketobject {

// A new object that takes over the caller's reference to the ticket.
template <class Object>
Object *adopting(JWTicketRef adoptedTicket)
{
    auto *object = new Object;
    object->ticket = adoptedTicket;
    return object;
}

// A new object around a new, empty ticket of that type.
template <class Object>
JWStatus create(const QString &ticketType, Object **outObject)
{
    if (!outObject)
        return kJWParamErr;
    *outObject = nullptr;
    JWTicketRef t = nullptr;
    const JWStatus st = JWTicketCreate(ticketType, &t);
    if (st != kJWNoErr)
        return st;
    *outObject = adopting<Object>(t);
    return kJWNoErr;
}

// A new object around a ticket of that type read from the dictionary form.
template <class Object>
JWStatus createWithDictionary(const QVariantMap &dict, const QString &ticketType, Object **outObject)
{
    if (!outObject)
        return kJWParamErr;
    *outObject = nullptr;
    JWTicketRef t = nullptr;
    const JWStatus st = JWTicketCreateFromDict(dict, ticketType, &t);
    if (st != kJWNoErr)
        return st;
    *outObject = adopting<Object>(t);
    return kJWNoErr;
}

// A new object around a deep copy of the ticket; it is as remote as the original.
template <class Object>
JWStatus copy(Object *object, Object **outCopy)
{
    if (!outCopy)
        return kJWParamErr;
    *outCopy = nullptr;
    if (!object)
        return kJWParamErr;
    JWTicketRef t = nullptr;
    const JWStatus st = JWTicketCopy(object->ticket, &t);
    if (st != kJWNoErr)
        return st;
    Object *c = adopting<Object>(t);
    c->usingRemoteObjects = object->usingRemoteObjects;
    *outCopy = c;
    return kJWNoErr;
}

// Gives dest a deep copy of source's ticket; dest keeps its identity (and remote mark).
inline JWStatus copyInto(JWTicketBaseObject *source, JWTicketBaseObject *dest)
{
    if (!source || !dest)
        return kJWParamErr;
    if (source == dest)
        return kJWNoErr;
    JWTicketRef t = nullptr;
    const JWStatus st = JWTicketCopy(source->ticket, &t);
    if (st != kJWNoErr)
        return st;
    dest->willReplaceTicket();
    JWTicketRef old = dest->ticket;
    dest->ticket = t;
    if (old)
        old->release();
    return kJWNoErr;
}

// The ticket's dictionary form; a NULL object answers an empty dictionary and kJWParamErr.
inline JWStatus createDict(const JWTicketBaseObject *object, QVariantMap *outDict)
{
    if (!outDict)
        return kJWParamErr;
    if (!object) {
        outDict->clear();
        return kJWParamErr;
    }
    return JWTicketCreateDict(object->ticket, outDict);
}

} // namespace jwticketobject

struct JWOpaqueSession : JWObject {
    JWPrinter printer = nullptr; // retained
    bool applicationSetPrinter = false;
    uint16_t destinationType = 1;
    QString destinationFormat;
    QUrl destinationLocation;
    bool hideFileExtension = false;
    QVariantMap data;
    QStringList documentTags;
    bool colorMatchingModeLocked = false;
    QString presetGraphicsType;
    bool usingRemoteObjects = false;

    ~JWOpaqueSession() override;
};

struct JWOpaquePreset : JWObject {
    QVariantMap attributes;
};
