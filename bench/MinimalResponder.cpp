/*
 * Listens on a loopback port and serves its connections from one thread. The constructor opens the
 * listener and starts run(), which waits on the listener, the stop event and the open connections
 * together, and passes what each connection has sent to the answerer. The buffers are locals of
 * run(), so they need no lock. The destructor wakes the loop through the stop event and joins it.
 */
#include "bench/MinimalResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ov::bench {

namespace {

const std::string& answer()
{
    static const std::string text = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                    std::to_string(MinimalResponder::BodyBytes) +
                                    "\r\nConnection: keep-alive\r\n\r\n" + std::string(MinimalResponder::BodyBytes, 'x');
    return text;
}

// Answers every whole request in `pending`.
bool answerRequests(int fd, std::string& pending)
{
    std::size_t end = 0;
    // One read may bring several requests, so this repeats until no blank line is left. An
    // unfinished request stays in the buffer for the next read.
    while ((end = pending.find("\r\n\r\n")) != std::string::npos) {
        pending.erase(0, end + 4);
        // The answer is small: the socket's buffer takes it whole.
        if (::send(fd, answer().data(), answer().size(), MSG_NOSIGNAL) != static_cast<ssize_t>(answer().size()))
            return false;
    }
    return true;
}

} // namespace

MinimalResponder::MinimalResponder() : MinimalResponder(answerRequests) {}

// With nothing pending it sends zero bytes and returns true, so a read that ended in EAGAIN
// doesn't drop the connection.
bool MinimalResponder::echo(int fd, std::string& pending)
{
    // What one read brings is small: the socket's buffer takes it whole.
    const ssize_t sent = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
    const bool whole = sent == static_cast<ssize_t>(pending.size());
    pending.clear();
    return whole;
}

MinimalResponder::MinimalResponder(Answerer answerer) : answerer_(answerer)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The port stays zero, so the system picks a free one and getsockname reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 128) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    stopEvent_ = ::eventfd(0, EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

MinimalResponder::~MinimalResponder()
{
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopEvent_, &one, sizeof one);
        // The thread uses both descriptors until it returns, so they are closed only after the
        // join.
        thread_.join();
    }
    if (stopEvent_ >= 0)
        ::close(stopEvent_);
    ::close(listener_);
}

void MinimalResponder::run()
{
    const int poller = ::epoll_create1(0);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener_;
    ::epoll_ctl(poller, EPOLL_CTL_ADD, listener_, &event);
    event.data.fd = stopEvent_;
    ::epoll_ctl(poller, EPOLL_CTL_ADD, stopEvent_, &event);
    std::unordered_map<int, std::string> pending;
    epoll_event ready[64];
    char chunk[4096];
    for (;;) {
        // An interrupted wait returns -1, which skips the loop below and waits again.
        const int count = ::epoll_wait(poller, ready, 64, -1);
        for (int i = 0; i < count; ++i) {
            const int fd = ready[i].data.fd;
            if (fd == stopEvent_) {
                for (const auto& [client, unused] : pending)
                    ::close(client);
                ::close(poller);
                return;
            }
            if (fd == listener_) {
                int client = -1;
                while ((client = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK)) >= 0) {
                    const int on = 1;
                    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    epoll_event incoming{};
                    incoming.events = EPOLLIN;
                    incoming.data.fd = client;
                    ::epoll_ctl(poller, EPOLL_CTL_ADD, client, &incoming);
                    // Creates the empty buffer now, so that a client that never sends is still
                    // closed on stop.
                    pending[client];
                }
                continue;
            }
            // Polling is level-triggered: bytes beyond this chunk wake the loop again, so 10000
            // waiting bytes take three reads.
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            std::string& buffer = pending[fd];
            if (got > 0)
                buffer.append(chunk, static_cast<std::size_t>(got));
            if (got == 0 || (got < 0 && errno != EAGAIN) || !answerer_(fd, buffer)) {
                ::epoll_ctl(poller, EPOLL_CTL_DEL, fd, nullptr);
                ::close(fd);
                // The system may give the same number to a later connection, which must start with
                // an empty buffer.
                pending.erase(fd);
            }
        }
    }
}

} // namespace ov::bench
