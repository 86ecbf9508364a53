#pragma once

#include <QtGlobal>

#include <optional>

namespace ov {

// How long ago the system received the last bytes of a TCP connection, on the
// machine's monotonic time. The system counts it also while the server is
// stopped or its loop held, so that what a station sent then can be handled
// at the time it came rather than at the time it is read. Bytes that came
// together in the system's queue share the time of the last of them.
class ReceiveAge {
public:
    // None when the descriptor is no TCP connection or the system will not say.
    static std::optional<qint64> lastDataMs(qintptr descriptor);
};

} // namespace ov
