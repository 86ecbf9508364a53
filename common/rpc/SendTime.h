#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

namespace ov::rpc {

// When a request was sent, on the machine's monotonic clock (CLOCK_MONOTONIC),
// which every process of the machine reads alike and which runs on while a
// process is stopped. A client stamps each create and call with it, so that a
// server whose loop was held or stopped can tell how long a request waited.
class SendTime {
public:
    // The machine's monotonic time now, in milliseconds.
    static qint64 nowMs();
    // How long ago a request stamped `sentMs` was sent, never below 0 (a stamp
    // from the future was sent now); none when the request carries no stamp.
    static std::optional<qint64> ageMs(qint64 sentMs);
};

// Runs before a create or a call is served, with how long ago it was sent.
using BeforeCalls = std::function<void(std::optional<qint64> ageMs)>;

} // namespace ov::rpc
