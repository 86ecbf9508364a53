#pragma once

#include <QByteArray>
#include <QLocalSocket>

namespace ov::rpc {

// Puts a frame on a local socket with as few steps as it takes: while nothing
// waits in the socket's own buffer, the bytes go to the system at once in one
// write, without arming and disarming the socket's write notification for
// every frame; whatever the system does not take (or a socket with output
// still waiting) goes through the socket's buffer and is flushed, as before.
class FrameWriter {
public:
    static void write(QLocalSocket& socket, const QByteArray& frame);
};

} // namespace ov::rpc
