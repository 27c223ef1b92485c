// Tickets: typed keyed stores with locked items and sub-tickets, and their dictionary form.
#include "JWTicket.h"
#include "JWObjectsPrivate.h"

#include <QByteArray>
#include <QRectF>
#include <QDateTime>
#include <cmath>

// Holds keyed values and nested tickets in reference-counted JWOpaqueTicket objects. Items sit
// under their key with a lock flag, sub-tickets in one list per type. The typed getters go through
// JWTicketGetItem() and give an empty result for a missing item and for one of an unsuitable type
// alike; the setters call changed() once something was written. toDict() and fromDict() turn a
// whole tree into nested maps and back without locks and writers, while deepCopy() keeps both.
// Functions with an output parameter clear it before they fail on another argument.
const QString kJWPrintSettingsTicketType = QStringLiteral("com.zelto.print.PrintSettingsTicket");
const QString kJWPageFormatTicketType = QStringLiteral("com.zelto.print.PageFormatTicket");
const QString kJWPaperInfoTicketType = QStringLiteral("com.zelto.print.PaperInfoTicket");
const QString kJWTicketTypeKey = QStringLiteral("com.zelto.print.ticket.type");
const QString kJWPaperInfoSubTicketKey = QStringLiteral("com.zelto.print.subTicket.paper_info_ticket");

JWOpaqueTicket::~JWOpaqueTicket()
{
    // Each list entry owns one reference, so a ticket set at two indexes is released twice,
    // matching its two retains.
    for (const QList<JWTicketRef> &list : std::as_const(subTickets)) {
        for (JWTicketRef t : list)
            t->release();
    }
}

bool JWTicketIsNumberType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

namespace {

// Whether `ancestor` can be reached from `from` through sub-tickets (or is `from` itself).
bool reaches(JWTicketRef from, JWTicketRef target)
{
    if (from == target)
        return true;
    // The walk ends because JWTicketSetTicket() refuses a link that would close a ring.
    for (const QList<JWTicketRef> &list : std::as_const(from->subTickets)) {
        for (JWTicketRef t : list) {
            if (reaches(t, target))
                return true;
        }
    }
    return false;
}

// Copies the whole tree, locks and writers included, but not the generation. New sub-tickets enter
// the lists without a retain: the reference each starts with becomes the parent's, which the
// destructor releases. A ticket set in two places becomes two separate copies.
JWTicketRef deepCopy(JWTicketRef src)
{
    auto *t = new JWOpaqueTicket;
    t->type = src->type;
    t->items = src->items;
    t->writers = src->writers;
    for (auto it = src->subTickets.cbegin(); it != src->subTickets.cend(); ++it) {
        QList<JWTicketRef> copies;
        copies.reserve(it.value().size());
        for (JWTicketRef s : it.value())
            copies.append(deepCopy(s));
        t->subTickets.insert(it.key(), copies);
    }
    return t;
}

QVariantMap toDict(JWTicketRef t)
{
    QVariantMap dict;
    dict.insert(kJWTicketTypeKey, t->type);
    for (auto it = t->items.cbegin(); it != t->items.cend(); ++it)
        dict.insert(it.key(), it.value().value);
    for (auto it = t->subTickets.cbegin(); it != t->subTickets.cend(); ++it) {
        const QList<JWTicketRef> &list = it.value();
        if (list.isEmpty())
            continue;
        const QString key = JWTicketDictKeyForType(it.key());
        // One sub-ticket is written as a map, two or more as a list of maps under the same key;
        // fromDict() reads both forms.
        if (list.size() == 1) {
            dict.insert(key, toDict(list.first()));
        } else {
            QVariantList maps;
            for (JWTicketRef s : list)
                maps.append(toDict(s));
            dict.insert(key, maps);
        }
    }
    return dict;
}

// The type of a nested map when it is a sub-ticket stored under `key`, else a null QString.
QString subTicketTypeUnder(const QString &key, const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QVariantMap)
        return {};
    const QVariant type = value.toMap().value(kJWTicketTypeKey);
    if (type.metaType().id() != QMetaType::QString)
        return {};
    const QString typeName = type.toString();
    // The map must name a type that belongs under this very key. A map of type
    // kJWPaperInfoTicketType is a sub-ticket under kJWPaperInfoSubTicketKey, but stays an ordinary
    // item under another key.
    if (typeName.isEmpty() || JWTicketDictKeyForType(typeName) != key)
        return {};
    return typeName;
}

JWTicketRef fromDict(const QVariantMap &dict, const QString &type, int depth)
{
    auto *t = new JWOpaqueTicket;
    t->type = type;
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        if (it.key() == kJWTicketTypeKey)
            continue;
        const QVariant &value = it.value();
        // Nesting is bounded so that a hostile dictionary cannot exhaust the stack.
        if (depth < 32) {
            // The root is read at depth 0 and the deepest sub-ticket at depth 32; maps nested in
            // that one are kept whole as plain items, so their data is not dropped.
            const QString subType = subTicketTypeUnder(it.key(), value);
            if (!subType.isNull()) {
                t->subTickets[subType].append(fromDict(value.toMap(), subType, depth + 1));
                continue;
            }
            if (value.metaType().id() == QMetaType::QVariantList) {
                const QVariantList list = value.toList();
                QString listType;
                // A list is converted only as a whole: it must be non-empty and hold sub-tickets
                // of one type throughout. Otherwise the untouched list is stored as an item.
                bool all = !list.isEmpty();
                for (const QVariant &v : list) {
                    const QString ty = subTicketTypeUnder(it.key(), v);
                    // The key alone does not settle the type: kJWPaperInfoTicketType and a type
                    // spelled like kJWPaperInfoSubTicketKey itself both map to that key.
                    if (ty.isNull() || (!listType.isNull() && ty != listType)) {
                        all = false;
                        break;
                    }
                    listType = ty;
                }
                if (all) {
                    for (const QVariant &v : list)
                        t->subTickets[listType].append(fromDict(v.toMap(), listType, depth + 1));
                    continue;
                }
            }
        }
        // The dictionary carries no locks, so items read from one start unlocked.
        t->items.insert(it.key(), {value, false});
    }
    return t;
}

} // namespace

QString JWTicketDictKeyForType(const QString &type)
{
    if (type == kJWPaperInfoTicketType)
        return kJWPaperInfoSubTicketKey;
    return type;
}

JWStatus JWTicketCreate(const QString &type, JWTicketRef *outTicket)
{
    if (!outTicket)
        return kJWParamErr;
    *outTicket = nullptr;
    if (type.isEmpty())
        return kJWParamErr;
    auto *t = new JWOpaqueTicket;
    t->type = type;
    *outTicket = t;
    return kJWNoErr;
}

JWStatus JWTicketCopy(JWTicketRef ticket, JWTicketRef *outCopy)
{
    if (!outCopy)
        return kJWParamErr;
    *outCopy = nullptr;
    if (!ticket)
        return kJWParamErr;
    *outCopy = deepCopy(ticket);
    return kJWNoErr;
}

JWTicketRef JWTicketRetain(JWTicketRef ticket)
{
    if (ticket)
        ticket->retain();
    return ticket;
}

void JWTicketRelease(JWTicketRef ticket)
{
    if (ticket)
        ticket->release();
}

QString JWTicketGetType(JWTicketRef ticket)
{
    return ticket ? ticket->type : QString();
}

// The ticket handed out is borrowed: no retain is made, so a caller that keeps it beyond its place
// in the parent has to call JWTicketRetain().
JWStatus JWTicketGetTicket(JWTicketRef ticket, const QString &type, int index, JWTicketRef *outSub)
{
    if (!outSub)
        return kJWParamErr;
    *outSub = nullptr;
    if (!ticket)
        return kJWParamErr;
    const auto it = ticket->subTickets.constFind(type);
    if (it == ticket->subTickets.cend() || index < 0 || index >= it.value().size())
        return kJWNotFoundErr;
    *outSub = it.value().at(index);
    return kJWNoErr;
}

JWStatus JWTicketSetTicket(JWTicketRef ticket, JWTicketRef sub, int index)
{
    if (!ticket || !sub || sub->type.isEmpty() || index < 0)
        return kJWParamErr;
    // Refuses a ticket inside itself, directly or further down. If A holds B, putting A into B
    // would leave each keeping the other alive, and toDict() and deepCopy() would never end.
    if (reaches(sub, ticket))
        return kJWParamErr;
    QList<JWTicketRef> &list = ticket->subTickets[sub->type];
    if (index > list.size()) {
        // The operator[] above has added an empty list for a new type. It is removed again so that
        // JWTicketCopySubTicketTypes() does not name a type without tickets.
        if (list.isEmpty())
            ticket->subTickets.remove(sub->type);
        return kJWParamErr;
    }
    // The retain comes before the old entry's release: when `sub` already sits at this index,
    // releasing first could destroy it.
    sub->retain();
    if (index == list.size()) {
        list.append(sub);
    } else {
        JWTicketRef old = list.at(index);
        list[index] = sub;
        old->release();
    }
    ticket->changed();
    return kJWNoErr;
}

JWStatus JWTicketRemoveTicket(JWTicketRef ticket, const QString &type, int index)
{
    if (!ticket)
        return kJWParamErr;
    auto it = ticket->subTickets.find(type);
    if (it == ticket->subTickets.end() || index < 0 || index >= it.value().size())
        return kJWNotFoundErr;
    JWTicketRef old = it.value().takeAt(index);
    if (it.value().isEmpty())
        ticket->subTickets.erase(it);
    // This may destroy the ticket, and with it the target of a pointer borrowed from
    // JWTicketGetTicket().
    old->release();
    ticket->changed();
    return kJWNoErr;
}

int JWTicketGetTicketCount(JWTicketRef ticket, const QString &type)
{
    return ticket ? int(ticket->subTickets.value(type).size()) : 0;
}

QStringList JWTicketCopySubTicketTypes(JWTicketRef ticket)
{
    return ticket ? ticket->subTickets.keys() : QStringList();
}

JWStatus JWTicketGetItem(JWTicketRef ticket, const QString &key, QVariant *outValue)
{
    if (!outValue)
        return kJWParamErr;
    *outValue = QVariant();
    if (!ticket)
        return kJWParamErr;
    const auto it = ticket->items.constFind(key);
    if (it == ticket->items.cend())
        return kJWNotFoundErr;
    *outValue = it.value().value;
    return kJWNoErr;
}

JWStatus JWTicketSetItem(JWTicketRef ticket, const QString &key, const QVariant &value, bool locked)
{
    if (!ticket || key.isEmpty())
        return kJWParamErr;
    auto it = ticket->items.find(key);
    // A locked item yields only to a call that itself passes `locked` as true, for removal as well
    // as for a new value. Such a write sets the flag again, so the item stays locked until it is
    // removed.
    if (it != ticket->items.end() && it.value().locked && !locked)
        return kJWItemLockedErr;
    // An invalid value means removal, and the writer recorded for the key goes with it. Removing a
    // missing key succeeds without calling changed().
    if (!value.isValid()) {
        if (it != ticket->items.end()) {
            ticket->items.erase(it);
            ticket->writers.remove(key);
            ticket->changed();
        }
        return kJWNoErr;
    }
    ticket->items.insert(key, {value, locked});
    ticket->changed();
    return kJWNoErr;
}

bool JWTicketIsItemLocked(JWTicketRef ticket, const QString &key)
{
    if (!ticket)
        return false;
    const auto it = ticket->items.constFind(key);
    return it != ticket->items.cend() && it.value().locked;
}

QStringList JWTicketCopyItemKeys(JWTicketRef ticket)
{
    return ticket ? ticket->items.keys() : QStringList();
}

QVariant JWTicketGetThisTypedItem(JWTicketRef ticket, const QString &key, QMetaType::Type type)
{
    QVariant v;
    if (JWTicketGetItem(ticket, key, &v) != kJWNoErr || !v.isValid())
        return {};
    const int have = v.metaType().id();
    if (have == int(type))
        return v;
    // Numbers are true unless zero, so 0.5 gives true. Of strings only true, yes, false and no
    // count, in any letter case and with spaces around them; "1" gives an invalid QVariant.
    if (type == QMetaType::Bool) {
        if (have == QMetaType::Bool || JWTicketIsNumberType(have))
            return QVariant(v.toDouble() != 0.0);
        if (have == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
                || s.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
                return QVariant(false);
        }
        return {};
    }
    if (JWTicketIsNumberType(int(type))) {
        // Strings are not parsed: "12" asked for as Int gives an invalid QVariant. A bool is
        // accepted and becomes 0 or 1.
        if (!JWTicketIsNumberType(have) && have != QMetaType::Bool)
            return {};
        if (type != QMetaType::Double && type != QMetaType::Float) {
            const double d = v.toDouble();
            if (!std::isfinite(d))
                return {};
        }
        QVariant c = v;
        if (!c.convert(QMetaType(type)))
            return {};
        return c;
    }
    // String lists read from a JSON store arrive as QVariantList and are turned back here. One
    // element that is not a string rejects the entire list.
    if (type == QMetaType::QStringList && have == QMetaType::QVariantList) {
        QStringList out;
        for (const QVariant &e : v.toList()) {
            if (e.metaType().id() != QMetaType::QString)
                return {};
            out.append(e.toString());
        }
        return out;
    }
    if (type == QMetaType::QVariantList && have == QMetaType::QStringList) {
        QVariantList out;
        for (const QString &s : v.toStringList())
            out.append(s);
        return out;
    }
    return {};
}

JWRect JWTicketGetThisJWRect(JWTicketRef ticket, const QString &key)
{
    QVariant v;
    if (JWTicketGetItem(ticket, key, &v) != kJWNoErr)
        return {};
    // The edges are taken from the QRectF: x 10, y 20, width 100 and height 50 become top 20, left
    // 10, bottom 70, right 110.
    if (v.metaType().id() == QMetaType::QRectF) {
        const QRectF r = v.toRectF();
        return {r.top(), r.left(), r.bottom(), r.right()};
    }
    if (v.metaType().id() != QMetaType::QVariantList)
        return {};
    const QVariantList list = v.toList();
    if (list.size() != 4)
        return {};
    double d[4];
    for (int i = 0; i < 4; ++i) {
        // The number types may be mixed, as they are after a JSON store, where 72.0 comes back as
        // qlonglong 72 and 72.5 as a double.
        if (!JWTicketIsNumberType(list.at(i).metaType().id()))
            return {};
        d[i] = list.at(i).toDouble();
        if (!std::isfinite(d[i]))
            return {};
    }
    return {d[0], d[1], d[2], d[3]};
}

JWStatus JWTicketSetJWRect(JWTicketRef ticket, const QString &key, const JWRect &r, bool locked)
{
    // JWTicketGetThisJWRect() rejects NaN and infinity, so they are refused here and not stored as
    // a rectangle that cannot be read back.
    if (!std::isfinite(r.top) || !std::isfinite(r.left) || !std::isfinite(r.bottom) || !std::isfinite(r.right))
        return kJWParamErr;
    return JWTicketSetItem(ticket, key, QVariantList{r.top, r.left, r.bottom, r.right}, locked);
}

QString JWTicketGetRZString(JWTicketRef ticket, int index, int flags, const QString &key)
{
    if (index != 0 || flags != 0)
        return {};
    const QVariant v = JWTicketGetThisTypedItem(ticket, key, QMetaType::QString);
    return v.isValid() ? v.toString() : QString();
}

JWStatus JWTicketSetRZString(JWTicketRef ticket, const QString &clientID, const QString &key,
                             const QString &value, bool locked)
{
    const JWStatus st = JWTicketSetItem(ticket, key, value.isEmpty() ? QVariant() : QVariant(value), locked);
    // The writer is noted only once the item is stored: a refused write to a locked item leaves
    // the earlier writer in place, and an empty value has already removed both.
    if (st == kJWNoErr && !value.isEmpty())
        ticket->writers.insert(key, clientID);
    return st;
}

quint64 JWTicketGetGeneration(JWTicketRef ticket)
{
    return ticket ? ticket->generation : 0;
}

JWStatus JWTicketCreateDict(JWTicketRef ticket, QVariantMap *outDict)
{
    if (!outDict)
        return kJWParamErr;
    outDict->clear();
    if (!ticket)
        return kJWParamErr;
    *outDict = toDict(ticket);
    return kJWNoErr;
}

JWStatus JWTicketCreateMutableDict(JWTicketRef ticket, QVariantMap *outDict)
{
    return JWTicketCreateDict(ticket, outDict);
}

JWStatus JWTicketCreateFromDict(const QVariantMap &dict, const QString &type, JWTicketRef *outTicket)
{
    if (!outTicket)
        return kJWParamErr;
    *outTicket = nullptr;
    QString ty = type;
    // A type given by the caller takes precedence over the one in the dictionary, which is
    // consulted only when `type` is empty. With neither, no ticket is made.
    if (ty.isEmpty()) {
        const QVariant v = dict.value(kJWTicketTypeKey);
        if (v.metaType().id() == QMetaType::QString)
            ty = v.toString();
    }
    if (ty.isEmpty())
        return kJWParamErr;
    *outTicket = fromDict(dict, ty, 0);
    return kJWNoErr;
}
