#include "common/rpc/FrameWriter.h"

#include <sys/socket.h>

#include <cerrno>

namespace ov::rpc {

namespace {

// The bytes the system took at once, writing straight to the descriptor.
qsizetype writeDirectly(qintptr descriptor, const QByteArray& frame)
{
    qsizetype written = 0;
    while (written < frame.size()) {
        const ssize_t sent = ::send(static_cast<int>(descriptor), frame.constData() + written,
                                    static_cast<size_t>(frame.size() - written), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0)
            written += sent;
        else if (sent < 0 && errno == EINTR)
            continue;
        else
            break; // full, or an error the socket reports on its own write
    }
    return written;
}

} // namespace

void FrameWriter::write(QLocalSocket& socket, const QByteArray& frame)
{
    const qintptr descriptor = socket.socketDescriptor();
    qsizetype written = 0;
    if (socket.bytesToWrite() == 0 && descriptor >= 0 && socket.state() == QLocalSocket::ConnectedState)
        written = writeDirectly(descriptor, frame);
    if (written == frame.size())
        return;
    socket.write(written == 0 ? frame : frame.sliced(written));
    socket.flush();
}

} // namespace ov::rpc
