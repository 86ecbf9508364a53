#pragma once

#include "server/sessions/sockcomm.h"
#include "tests/support/FakeWorkstation.h"

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>

namespace ov::bench {

// One station's connection for the benchmarks: a plain blocking socket on
// 127.0.0.1 that writes one message per send, as a station's program does.
class BlockingStation {
public:
    explicit BlockingStation(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        const timeval wait{ReplyWaitSeconds, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~BlockingStation() { ::close(fd_); }
    BlockingStation(const BlockingStation&) = delete;
    BlockingStation& operator=(const BlockingStation&) = delete;

    bool connected() const { return connected_; }

    // Sends the message in one write and reads until a message with the code
    // has come; false when none came within the wait.
    bool ask(const QByteArray& message, int code)
    {
        if (::send(fd_, message.constData(), static_cast<std::size_t>(message.size()), MSG_NOSIGNAL) != message.size())
            return false;
        QByteArray received;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0)
                return false;
            received.append(chunk, got);
            for (const QString& text : test::FakeWorkstation::decodeAll(received))
                if (test::FakeWorkstation::hasCode(text, code))
                    return true;
        }
    }

    static QByteArray wire(const QString& plain)
    {
        return sockcomm::scramble(plain.toLatin1(), test::FakeWorkstation::ClientKey);
    }

private:
    static constexpr int ReplyWaitSeconds = 5;

    int fd_;
    bool connected_ = false;
};

} // namespace ov::bench
