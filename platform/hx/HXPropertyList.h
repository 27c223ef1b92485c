// Property lists as readable JSON. Maps, lists, strings, numbers and booleans are plain JSON;
// data and dates, which JSON lacks, become one-key objects {"$data": base64} and
// {"$date": ISO 8601 with milliseconds}, read back to the same types.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QVariant>
#include <QVariantMap>

namespace HXPropertyList {
QJsonValue toJson(const QVariant &value);
QVariant fromJson(const QJsonValue &value);
// A map as an indented JSON document, and back; *ok is false for text that is not a JSON object.
QByteArray serialize(const QVariantMap &map, bool compact = false);
QVariantMap deserialize(const QByteArray &data, bool *ok = nullptr, QString *error = nullptr);
}
