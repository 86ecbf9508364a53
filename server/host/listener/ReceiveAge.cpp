/*
 * Reads the age of a socket's last received data, in milliseconds, from the kernel's TCP_INFO.
 */
#include "server/host/listener/ReceiveAge.h"

#include <cstddef>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace ov {

std::optional<qint64> ReceiveAge::lastDataMs(qintptr descriptor)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    // The kernel sets size to what it filled in; a shorter answer would leave the field at its
    // initial 0, which reads as "just now".
    if (descriptor < 0 || ::getsockopt(static_cast<int>(descriptor), IPPROTO_TCP, TCP_INFO, &info, &size) != 0
        || size < offsetof(tcp_info, tcpi_last_data_recv) + sizeof info.tcpi_last_data_recv)
        return std::nullopt;
    return qint64{info.tcpi_last_data_recv};
}

} // namespace ov
