#pragma once

#include <cstdint>
#include <thread>

namespace ov::bench {

// The anchor of the web host's rates: one thread answering every request on
// 127.0.0.1 with the same fixed 200 and a body of 64 bytes, keep-alive, with
// epoll. What it costs is the floor any HTTP server on this machine pays.
class MinimalResponder {
public:
    static constexpr int BodyBytes = 64;

    MinimalResponder();
    ~MinimalResponder();
    MinimalResponder(const MinimalResponder&) = delete;
    MinimalResponder& operator=(const MinimalResponder&) = delete;

    // 0 when it could not listen.
    std::uint16_t port() const { return port_; }

private:
    void run();

    int listener_ = -1;
    int stopEvent_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

} // namespace ov::bench
