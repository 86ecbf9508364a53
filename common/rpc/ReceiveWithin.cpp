/*
 * Polls a socket with non-blocking reads until data, a close, a failure or the deadline ends the
 * loop.
 */
#include "common/rpc/ReceiveWithin.h"

#include <sys/socket.h>

#include <cerrno>

namespace ov::rpc {

ssize_t receiveWithin(int descriptor, char* bytes, std::size_t size, std::chrono::steady_clock::time_point until)
{
    while (true) {
        const ssize_t got = ::recv(descriptor, bytes, size, MSG_DONTWAIT);
        if (got >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return got;
        // An interrupted read goes round again even past the deadline.
        if (errno != EINTR && std::chrono::steady_clock::now() >= until)
            return NothingNow;
    }
}

} // namespace ov::rpc
