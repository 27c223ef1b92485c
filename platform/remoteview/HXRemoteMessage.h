// The wire form of remote-view messages: each frame is a 4-byte big-endian length followed by
// one CBOR map. Only property-list values cross (strings, numbers, booleans, null, byte strings,
// arrays, maps with string keys), nested at most kHXRemoteMaxDepth deep; a frame is at most
// kHXRemoteMaxFrameSize bytes. Anything else is refused, so a faulty or hostile peer can neither
// crash the reader nor make it hold unbounded memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

constexpr qsizetype kHXRemoteMaxFrameSize = 4 * 1024 * 1024;
constexpr int kHXRemoteMaxDepth = 32;

// The frame (length prefix included) for a message; empty when the message holds a value that
// cannot cross or the result would exceed the frame limit.
QByteArray HXRemoteEncodeMessage(const QVariantMap &message);
// One frame's CBOR body (without its length prefix) back into a message; false with *error when
// it is no well-formed map of property-list values within the limits.
bool HXRemoteDecodeMessage(const QByteArray &body, QVariantMap *message, QString *error);

// Cuts a byte stream into frames.
class HXRemoteFrameReader {
public:
    enum Result { NeedMore, Message, Error };
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // The next complete message, NeedMore when the buffer holds no complete frame yet, or Error
    // (the stream cannot be trusted past this point).
    Result next(QVariantMap *message, QString *error);
    qsizetype buffered() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
};
