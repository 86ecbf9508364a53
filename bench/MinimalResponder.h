#pragma once

#include <cstdint>
#include <string>
#include <thread>

namespace ov::bench {

// An anchor for servers on loopback: one thread on 127.0.0.1 answering what
// each connection sends, with epoll. By default it is the anchor of the web
// host's rates, answering every request with the same fixed 200 and a body of
// 64 bytes, keep-alive: what it costs is the floor any HTTP server on this
// machine pays. As an echo, it is the floor of any request and answer.
class MinimalResponder {
public:
    static constexpr int BodyBytes = 64;
    // Answers what a connection has sent so far, taking what it answered out
    // of `pending`; false when the peer is gone.
    using Answerer = bool (*)(int fd, std::string& pending);

    MinimalResponder();
    explicit MinimalResponder(Answerer answerer);
    // Sends back whatever came, as it came.
    static bool echo(int fd, std::string& pending);
    ~MinimalResponder();
    MinimalResponder(const MinimalResponder&) = delete;
    MinimalResponder& operator=(const MinimalResponder&) = delete;

    // 0 when it could not listen.
    std::uint16_t port() const { return port_; }

private:
    void run();

    Answerer answerer_;
    int listener_ = -1;
    int stopEvent_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

} // namespace ov::bench
