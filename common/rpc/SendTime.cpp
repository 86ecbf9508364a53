/*
 * Reads the monotonic clock in whole milliseconds and turns a request's stamp into its age,
 * treating zero or below as unstamped.
 */
#include "common/rpc/SendTime.h"

#include <algorithm>
#include <ctime>

namespace ov::rpc {

qint64 SendTime::nowMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

std::optional<qint64> SendTime::ageMs(qint64 sentMs)
{
    if (sentMs <= 0)
        return std::nullopt;
    return std::max<qint64>(0, nowMs() - sentMs);
}

} // namespace ov::rpc
