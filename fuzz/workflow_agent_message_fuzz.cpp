// What reaches the workflow agent's socket: whatever bytes a client of the same user sends, the
// agent's reader answers one message or refuses, within its bound, and what it accepts can be
// framed and read again. The bytes arrive over a real local socket, as in the agent; the first
// byte chooses how the stream is cut.
#include "platform/support/JWZRBSupport.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <cstdlib>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Sends bytes over a fresh socket pair (in pieces of `step`), the sending end closed after
// them, and reads one message from the other end with the agent's reader.
bool readOverSocket(const QByteArray &bytes, qsizetype step, QVariantMap *out)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        std::abort();
    std::thread sender([&] {
        for (qsizetype at = 0; at < bytes.size(); at += step)
            if (send(fds[1], bytes.constData() + at, size_t(std::min(step, bytes.size() - at)), MSG_NOSIGNAL) < 0)
                break; // the reader stopped listening
        close(fds[1]);
    });
    bool ok = false;
    {
        QLocalSocket socket;
        if (!socket.setSocketDescriptor(fds[0]))
            std::abort();
        ok = JWZRBSupport::readMessage(socket, out, 2000);
        socket.abort();
    }
    sender.join();
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_workflow_agent_message";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype step = size ? qsizetype(data[0] % 64) * 97 + 1 : 1;
    QVariantMap message;
    if (!readOverSocket(bytes, step, &message))
        return 0;
    QVariantMap again;
    if (!readOverSocket(JWZRBSupport::frame(message), 4096, &again))
        std::abort(); // an accepted message must cross again
    return 0;
}
