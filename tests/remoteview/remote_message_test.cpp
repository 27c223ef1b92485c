// The wire form of remote-view messages: what crosses intact, and every kind of bad frame a peer
// could send, refused with a reason instead of crashing or holding the reader.
#include "platform/remoteview/HXRemoteMessage.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
// Puts the length in front as four big-endian bytes, counting the body alone: a body of 3 bytes
// becomes 00 00 00 03 and then the body.
QByteArray framed(const QByteArray &body)
{
    QByteArray f(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), f.data());
    return f + body;
}

// {"k": [[[...1...]]]} written byte by byte, so that even a depth no encoder would make is cheap.
QByteArray nestedArrays(int depth)
{
    // The CBOR bytes are a map of one pair, a one-character text and k; each 0x81 then opens an
    // array of one element. Depth 2 gives a1 61 6b 81 81 01.
    QByteArray out("\xa1\x61k", 3);
    out.append(QByteArray(depth, '\x81'));
    out.append('\x01');
    return out;
}
} // namespace

TEST(RemoteMessage, PropertyListValuesCrossIntact)
{
    // The byte array is given its length because the literal starts with a zero byte, where a
    // plain C string would end.
    const QVariantMap message{{"HostMessage", "LoadPDEBundle"},
                              {"Number", qint64(-9531)},
                              {"Real", 0.25},
                              {"Flag", true},
                              {"Data", QByteArray("\x00\x01", 2)},
                              {"List", QVariantList{"a", qint64(2), QVariantMap{{"x", "y"}}}},
                              {"Map", QVariantMap{{"PrintSettingsKey", "Duplex"}, {"Empty", QVariantMap()}}}};
    const QByteArray frame = HXRemoteEncodeMessage(message);
    ASSERT_FALSE(frame.isEmpty());
    // Arrives a byte at a time.
    HXRemoteFrameReader reader;
    QVariantMap out;
    QString error;
    // Every proper prefix of the frame must ask for more, including those that end inside the four
    // length bytes.
    for (int i = 0; i < frame.size() - 1; ++i) {
        reader.append(frame.mid(i, 1));
        ASSERT_EQ(reader.next(&out, &error), HXRemoteFrameReader::NeedMore);
    }
    reader.append(frame.right(1));
    ASSERT_EQ(reader.next(&out, &error), HXRemoteFrameReader::Message) << error.toStdString();
    EXPECT_EQ(out, message);
    // The finished frame has been taken out of the buffer, so the next one would start clean.
    EXPECT_EQ(reader.buffered(), 0);
}

TEST(RemoteMessage, ValuesWithoutPropertyListFormAreNotSent)
{
    // An empty array is how the encoder says no.
    EXPECT_TRUE(HXRemoteEncodeMessage({{"Object", QVariant::fromValue(static_cast<void *>(nullptr))}}).isEmpty());
    // The value alone fills the limit, so its key and the CBOR headers push the message over it.
    EXPECT_TRUE(HXRemoteEncodeMessage({{"Big", QByteArray(kHXRemoteMaxFrameSize, 'x')}}).isEmpty());
}

TEST(RemoteMessage, BadFramesAreRefusedWithAReason)
{
    // All but the last two cases carry a correct length, so the refusal must come from the
    // content. The truncated one keeps 5 of 9 bytes, ending one character into "value". The
    // over-limit one announces 2147483647 bytes and sends none: it must be refused on the length
    // alone, not waited for.
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"malformed CBOR", framed(QByteArray("\xff\xfe\xfd", 3))},
        {"truncated CBOR inside a whole frame", framed(QCborValue(QCborMap{{QStringLiteral("k"), QStringLiteral("value")}}).toCbor().left(5))},
        {"not a map", framed(QCborValue(QCborArray{1, 2}).toCbor())},
        {"a map key that is not a string", framed(QCborValue(QCborMap{{1, 2}}).toCbor())},
        {"a tagged value", framed(QCborValue(QCborMap{{QStringLiteral("k"), QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("x"))}}).toCbor())},
        {"an undefined value", framed(QCborValue(QCborMap{{QStringLiteral("k"), QCborValue(QCborValue::Undefined)}}).toCbor())},
        {"bytes after the message", framed(QCborValue(QCborMap{{QStringLiteral("k"), 1}}).toCbor() + QByteArray("\x01", 1))},
        {"nested too deeply", framed(nestedArrays(kHXRemoteMaxDepth + 5))},
        {"nested far too deeply", framed(nestedArrays(100000))},
        {"a frame over the limit", QByteArray("\x7f\xff\xff\xff", 4)},
        {"an empty frame", QByteArray(4, '\0')},
    };
    for (const auto &c : cases) {
        // A reader of its own for each case, so no error or leftover bytes carry over.
        HXRemoteFrameReader reader;
        reader.append(c.bytes);
        QVariantMap out;
        QString error;
        EXPECT_EQ(reader.next(&out, &error), HXRemoteFrameReader::Error) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // Nesting up to the limit is fine.
    QVariantMap out;
    QString error;
    // With the map around them, these arrays make exactly kHXRemoteMaxDepth nested containers. The
    // decoder takes the body without its length.
    EXPECT_TRUE(HXRemoteDecodeMessage(nestedArrays(kHXRemoteMaxDepth - 1), &out, &error)) << error.toStdString();
}
