#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>

namespace ov::bench {

// A client of a large answer that reads none of it until the end of its
// round (the slowest reader there is), on a small receive buffer of its own
// so that the answer waits in the server, not in the kernel.
class SlowReader {
public:
    SlowReader(std::uint16_t port, const QByteArray& target) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        const int buffer = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        const timeval wait{30, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            ::send(fd_, request.constData(), static_cast<std::size_t>(request.size()), MSG_NOSIGNAL);
    }
    ~SlowReader() { ::close(fd_); }
    SlowReader(const SlowReader&) = delete;
    SlowReader& operator=(const SlowReader&) = delete;

    // Reads until `bytes` have come or the server closes; the bytes read.
    qint64 drain(qint64 bytes)
    {
        qint64 total = 0;
        char chunk[65536];
        for (ssize_t got; total < bytes && (got = ::recv(fd_, chunk, sizeof chunk, 0)) > 0;)
            total += got;
        return total;
    }

private:
    int fd_;
};

} // namespace ov::bench
