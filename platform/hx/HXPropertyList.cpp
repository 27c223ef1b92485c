/*
 * Converts variants to JSON values and back by recursing through maps and lists, and applies that
 * pair to whole documents held as bytes. The two directions must agree on the one-key "$data" and
 * "$date" objects, or binary values and dates would come back as plain maps. Container flavour is
 * not kept: a hash returns as a QVariantMap and a string list as a QVariantList.
 */
#include "HXPropertyList.h"

#include <cmath>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace HXPropertyList {

QJsonValue toJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const QVariantMap m = value.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), toJson(it.value()));
        return o;
    }
    case QMetaType::QVariantHash: {
        QJsonObject o;
        const QVariantHash m = value.toHash();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), toJson(it.value()));
        return o;
    }
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant &v : value.toList())
            a.append(toJson(v));
        return a;
    }
    case QMetaType::QStringList: {
        QJsonArray a;
        for (const QString &s : value.toStringList())
            a.append(s);
        return a;
    }
    // Base64 keeps arbitrary bytes intact in a JSON string: the two bytes "Hi" become {"$data":
    // "SGk="}.
    case QMetaType::QByteArray:
        return QJsonObject{{QStringLiteral("$data"), QString::fromLatin1(value.toByteArray().toBase64())}};
    // Going through UTC pins the instant in the text; the date reads back as UTC, not in its
    // original zone.
    case QMetaType::QDateTime:
        return QJsonObject{{QStringLiteral("$date"), value.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QJsonValue::Null;
    // Other types take Qt's own conversion and may return as a different type, as a QUrl does,
    // coming back as a string.
    default:
        return QJsonValue::fromVariant(value);
    }
}

QVariant fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject o = value.toObject();
        // A wrapper needs its marker as sole key with a string value, so {"$data": 5} stays a map.
        if (o.size() == 1 && o.contains(QLatin1String("$data")) && o.value(QLatin1String("$data")).isString())
            return QByteArray::fromBase64(o.value(QLatin1String("$data")).toString().toLatin1());
        if (o.size() == 1 && o.contains(QLatin1String("$date")) && o.value(QLatin1String("$date")).isString())
            return QDateTime::fromString(o.value(QLatin1String("$date")).toString(), Qt::ISODateWithMs);
        QVariantMap m;
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(it.key(), fromJson(it.value()));
        return m;
    }
    case QJsonValue::Array: {
        QVariantList l;
        for (const QJsonValue &v : value.toArray())
            l.append(fromJson(v));
        return l;
    }
    // For example, 3.0 returns as the qint64 3, while 2.5 and 1e300 stay doubles.
    case QJsonValue::Double: {
        // Whole numbers come back as integers, so counts stay integers across a round trip.
        const double d = value.toDouble();
        // The range first: casting a number beyond 64 bits (1e300, inf) is undefined.
        if (d >= -9007199254740992.0 && d <= 9007199254740992.0 && d == std::floor(d))
            return qint64(d);
        return d;
    }
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::String:
        return value.toString();
    // Null becomes an invalid QVariant, which toJson() writes as null again.
    default:
        return {};
    }
}

QByteArray serialize(const QVariantMap &map, bool compact)
{
    return QJsonDocument(toJson(map).toObject()).toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented);
}

// Failure returns an empty map, just as "{}" does, so only *ok tells them apart; *error is left
// untouched on success.
QVariantMap deserialize(const QByteArray &data, bool *ok, QString *error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &pe);
    // Text such as [1] parses without error yet has no map to give, hence the second test and its
    // own message.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (ok)
            *ok = false;
        if (error)
            *error = pe.error != QJsonParseError::NoError ? pe.errorString() : QStringLiteral("not a JSON object");
        return {};
    }
    if (ok)
        *ok = true;
    return fromJson(doc.object()).toMap();
}

} // namespace HXPropertyList
