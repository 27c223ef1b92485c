// Inside the stores: how property-list values are written as JSON. Data is {"$data": base64},
// a date {"$date": ISO 8601 UTC}; map keys that begin with '$' are written with one more '$'.
// Whole numbers read back as qlonglong, others as double.
#pragma once

#include <QJsonValue>
#include <QVariant>

namespace jwstore {
QJsonValue toJson(const QVariant &value);
QVariant fromJson(const QJsonValue &json);
} // namespace jwstore
