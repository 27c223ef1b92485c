/*
 * Converts message maps to length-prefixed CBOR frames and back. Encoding walks the QVariant tree
 * with toCbor and puts a four-byte length before the result. Receiving runs the other way:
 * HXRemoteFrameReader cuts one frame from its buffer, HXRemoteDecodeMessage parses the body and
 * requires exactly one map, and fromCbor rebuilds the QVariant tree. The same depth and size
 * limits apply in both directions, and one bad value fails the whole message.
 */
#include "HXRemoteMessage.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QtEndian>

namespace {
// A property-list value as CBOR; false for a value that has no property-list form.
bool toCbor(const QVariant &v, int depth, QCborValue *out)
{
    // The message map itself is depth 0 and each map or list adds one, so a value at exactly
    // kHXRemoteMaxDepth still passes.
    if (depth > kHXRemoteMaxDepth)
        return false;
    switch (v.metaType().id()) {
    // An invalid QVariant travels as null and comes back invalid, so the key survives without a
    // value.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        *out = QCborValue(QCborValue::Null);
        return true;
    case QMetaType::Bool:
        *out = QCborValue(v.toBool());
        return true;
    // The width is not kept: an Int 5 arrives as a LongLong 5, and receivers must not test for the
    // sender's type.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        *out = QCborValue(v.toLongLong());
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // CBOR values here hold signed 64-bit integers. Anything above 2^63 - 1 goes as a double
        // and may be rounded: 2^63 + 1 arrives as 2^63.
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            *out = QCborValue(v.toDouble());
        else
            *out = QCborValue(qint64(v.toULongLong()));
        return true;
    case QMetaType::Float:
    case QMetaType::Double:
        *out = QCborValue(v.toDouble());
        return true;
    case QMetaType::QString:
        *out = QCborValue(v.toString());
        return true;
    case QMetaType::QByteArray:
        *out = QCborValue(v.toByteArray());
        return true;
    // Sent as plain text, so the receiver gets a QString and has to make the QUrl itself.
    case QMetaType::QUrl:
        *out = QCborValue(v.toUrl().toString(QUrl::FullyEncoded));
        return true;
    case QMetaType::QVariantMap: {
        QCborMap m;
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            QCborValue item;
            if (!toCbor(it.value(), depth + 1, &item))
                return false;
            m.insert(it.key(), item);
        }
        *out = m;
        return true;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QCborArray a;
        for (const QVariant &e : v.toList()) {
            QCborValue item;
            if (!toCbor(e, depth + 1, &item))
                return false;
            a.append(item);
        }
        *out = a;
        return true;
    }
    // Refusing an unsupported type fails every level above it, so no message leaves with a value
    // silently missing.
    default:
        return false;
    }
}

// Rebuilds a QVariant from parsed CBOR. The innermost failure writes the error text and the outer
// levels pass it on unchanged; *out is set only on success.
bool fromCbor(const QCborValue &c, int depth, QVariant *out, QString *error)
{
    if (depth > kHXRemoteMaxDepth) {
        *error = QStringLiteral("nested too deeply");
        return false;
    }
    switch (c.type()) {
    case QCborValue::Null:
        *out = QVariant();
        return true;
    case QCborValue::False:
    case QCborValue::True:
        *out = c.toBool();
        return true;
    case QCborValue::Integer:
        *out = qint64(c.toInteger());
        return true;
    case QCborValue::Double:
        *out = c.toDouble();
        return true;
    case QCborValue::String:
        *out = c.toString();
        return true;
    case QCborValue::ByteArray:
        *out = c.toByteArray();
        return true;
    case QCborValue::Array: {
        QVariantList list;
        const QCborArray a = c.toArray();
        list.reserve(a.size());
        for (const QCborValue &e : a) {
            QVariant item;
            if (!fromCbor(e, depth + 1, &item, error))
                return false;
            list.append(item);
        }
        *out = list;
        return true;
    }
    case QCborValue::Map: {
        QVariantMap map;
        const QCborMap m = c.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            // QVariantMap has string keys only; an integer key would turn into an empty string and
            // collide with others like it.
            if (!it.key().isString()) {
                *error = QStringLiteral("a map key that is not a string");
                return false;
            }
            QVariant item;
            if (!fromCbor(it.value(), depth + 1, &item, error))
                return false;
            map.insert(it.key().toString(), item);
        }
        *out = map;
        return true;
    }
    // Tagged, undefined and other simple values end here, since toCbor produces none of them.
    default:
        *error = QStringLiteral("a value of CBOR type %1, which is no property-list value").arg(int(c.type()));
        return false;
    }
}
} // namespace

QByteArray HXRemoteEncodeMessage(const QVariantMap &message)
{
    QCborValue body;
    if (!toCbor(message, 0, &body))
        return {};
    const QByteArray cbor = body.toCbor();
    // The limit covers the body without its four-byte header, as in HXRemoteFrameReader::next.
    // Callers see an empty array for this and for an unencodable value alike.
    if (cbor.size() > kHXRemoteMaxFrameSize)
        return {};
    QByteArray frame(4, Qt::Uninitialized);
    // Most significant byte first: a body of 300 bytes gets the header 00 00 01 2C and makes a
    // frame of 304 bytes.
    qToBigEndian<quint32>(quint32(cbor.size()), frame.data());
    return frame + cbor;
}

bool HXRemoteDecodeMessage(const QByteArray &body, QVariantMap *message, QString *error)
{
    if (body.size() > kHXRemoteMaxFrameSize) {
        *error = QStringLiteral("a message of %1 bytes, over the limit").arg(body.size());
        return false;
    }
    // Parsing through a reader gives the offset where the item ended, which the check for trailing
    // bytes needs.
    QCborStreamReader reader(body);
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError) {
        *error = QStringLiteral("malformed CBOR at byte %1: %2").arg(reader.currentOffset()).arg(reader.lastError().toString());
        return false;
    }
    // fromCbor stops after the first item; bytes after it mean the frame is not what it claims.
    if (reader.currentOffset() != body.size()) {
        *error = QStringLiteral("bytes after the message");
        return false;
    }
    if (!value.isMap()) {
        *error = QStringLiteral("a message that is not a map");
        return false;
    }
    QVariant out;
    if (!fromCbor(value, 0, &out, error))
        return false;
    *message = out.toMap();
    return true;
}

HXRemoteFrameReader::Result HXRemoteFrameReader::next(QVariantMap *message, QString *error)
{
    if (m_buffer.size() < 4)
        return NeedMore;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // Tested before waiting for the body, so an oversized announcement is not buffered for. Zero
    // is refused because even an empty map takes one byte. The header stays in the buffer, so
    // another call reports the same error.
    if (length == 0 || qsizetype(length) > kHXRemoteMaxFrameSize) {
        *error = QStringLiteral("a frame of %1 bytes, over the limit or empty").arg(length);
        return Error;
    }
    // Nothing is consumed until the frame is whole: with a length of 300 and 200 bytes buffered,
    // the next call starts again at the same header.
    if (m_buffer.size() < qsizetype(length) + 4)
        return NeedMore;
    const QByteArray body = m_buffer.mid(4, length);
    // Removed before decoding, so the buffer starts at the next frame even when this body is
    // malformed.
    m_buffer.remove(0, qsizetype(length) + 4);
    return HXRemoteDecodeMessage(body, message, error) ? Message : Error;
}
