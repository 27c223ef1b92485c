// Frames from a remote-view peer: whatever bytes arrive, in whatever pieces, the reader answers
// a message, asks for more, or refuses with a reason; what it accepts can be sent on again.
#include "platform/remoteview/HXRemoteMessage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first byte chooses how the stream is cut, so that split frames are tried too.
    const qsizetype step = size ? qsizetype(data[0] % 16) + 1 : 1;
    HXRemoteFrameReader reader;
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        reader.append(bytes.mid(at, step));
        for (;;) {
            QVariantMap message;
            QString error;
            const auto result = reader.next(&message, &error);
            if (result == HXRemoteFrameReader::NeedMore)
                break;
            if (result == HXRemoteFrameReader::Error) {
                if (error.isEmpty())
                    std::abort(); // a refusal always says why
                return 0;
            }
            const QByteArray again = HXRemoteEncodeMessage(message);
            QVariantMap back;
            if (again.isEmpty() || !HXRemoteDecodeMessage(again.mid(4), &back, &error))
                std::abort(); // an accepted message must cross again
        }
    }
    // The same bytes as one body.
    QVariantMap message;
    QString error;
    if (!HXRemoteDecodeMessage(bytes, &message, &error) && error.isEmpty())
        std::abort();
    return 0;
}
