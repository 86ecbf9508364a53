#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace ov::bench {

struct RateFigures {
    double requestsPerSecond = 0;
    long long answers = 0;
    long long failures = 0; // answers other than 200, and connections lost
};

// The rate an HTTP server on 127.0.0.1 keeps up: `clients` keep-alive
// connections, each sending one request and reading the whole answer before
// its next, for `duration` after a short warm-up. One epoll loop on the
// calling thread drives them all, so that the same client measures any server.
RateFigures measureRate(std::uint16_t port, const std::string& target, int clients,
                        std::chrono::milliseconds duration);

} // namespace ov::bench
