#include "bench/KeepAliveRate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <strings.h>
#include <vector>

namespace ov::bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto WarmUp = std::chrono::milliseconds(300);

struct Connection {
    int fd = -1;
    std::string received;
};

int connectTo(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// The length of the first whole answer in `text`, 0 while it is not all here.
std::size_t wholeAnswer(const std::string& text)
{
    const std::size_t headEnd = text.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return 0;
    std::size_t body = 0;
    for (std::size_t line = text.find("\r\n") + 2; line < headEnd; line = text.find("\r\n", line) + 2) {
        static constexpr char Name[] = "content-length:";
        if (::strncasecmp(text.c_str() + line, Name, sizeof Name - 1) == 0)
            body = std::strtoull(text.c_str() + line + sizeof Name - 1, nullptr, 10);
    }
    const std::size_t total = headEnd + 4 + body;
    return text.size() >= total ? total : 0;
}

} // namespace

RateFigures measureRate(std::uint16_t port, const std::string& target, int clients, std::chrono::milliseconds duration)
{
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    RateFigures figures;
    const int poller = ::epoll_create1(0);
    std::vector<Connection> connections(static_cast<std::size_t>(clients));
    int open = 0;
    for (std::size_t i = 0; i < connections.size(); ++i) {
        connections[i].fd = connectTo(port);
        if (connections[i].fd < 0) {
            ++figures.failures;
            continue;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = i;
        ::epoll_ctl(poller, EPOLL_CTL_ADD, connections[i].fd, &event);
        ::send(connections[i].fd, request.data(), request.size(), MSG_NOSIGNAL);
        ++open;
    }
    const Clock::time_point start = Clock::now();
    const Clock::time_point countFrom = start + WarmUp;
    const Clock::time_point end = countFrom + duration;
    std::vector<epoll_event> ready(connections.size() + 1);
    char chunk[16384];
    while (open > 0) {
        const Clock::time_point now = Clock::now();
        if (now >= end)
            break;
        const int wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count());
        const int count = ::epoll_wait(poller, ready.data(), static_cast<int>(ready.size()), wait);
        for (int i = 0; i < count; ++i) {
            Connection& connection = connections[ready[i].data.u64];
            const ssize_t got = ::recv(connection.fd, chunk, sizeof chunk, 0);
            if (got <= 0) {
                ::epoll_ctl(poller, EPOLL_CTL_DEL, connection.fd, nullptr);
                ::close(connection.fd);
                connection.fd = -1;
                --open;
                ++figures.failures;
                continue;
            }
            connection.received.append(chunk, static_cast<std::size_t>(got));
            const std::size_t length = wholeAnswer(connection.received);
            if (length == 0)
                continue;
            const bool counted = Clock::now() >= countFrom;
            if (counted) {
                ++figures.answers;
                if (connection.received.compare(0, 12, "HTTP/1.1 200") != 0)
                    ++figures.failures;
            }
            connection.received.erase(0, length);
            ::send(connection.fd, request.data(), request.size(), MSG_NOSIGNAL);
        }
    }
    for (const Connection& connection : connections)
        if (connection.fd >= 0)
            ::close(connection.fd);
    ::close(poller);
    figures.requestsPerSecond = double(figures.answers) / std::chrono::duration<double>(duration).count();
    return figures;
}

} // namespace ov::bench
