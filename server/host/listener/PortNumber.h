#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace ov {

// The range of a TCP port, one rule for the workstation port and the web host's.
// A port is an unsigned 16-bit number: 40000 is as good a port as 4000.
class PortNumber {
public:
    static constexpr std::int64_t Highest = 65535;
    // 0 asks the system for a free port, which only the web host takes: it
    // writes back the port it got, where stations must know theirs beforehand.
    static constexpr std::int64_t AnyFree = 0;

    static constexpr bool inRange(std::int64_t port) { return port >= AnyFree && port <= Highest; }

    // A setting's text read as a port that stations can be told: a whole
    // decimal number in range other than AnyFree. The failure names the text.
    struct Refused {
        QString reason;
    };
    static std::variant<std::uint16_t, Refused> fixedPort(const QString& text);
};

} // namespace ov
