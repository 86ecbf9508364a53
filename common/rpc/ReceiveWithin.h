#pragma once

#include <chrono>
#include <cstddef>

#include <sys/types.h>

namespace ov::rpc {

// What receiveWithin answers when nothing came by its time.
constexpr ssize_t NothingNow = -2;

// Reads what `descriptor` holds without sleeping, looking again until
// something comes or `until` (one look when that has passed): the bytes'
// count, 0 when the peer closed, -1 when the read failed, else NothingNow.
ssize_t receiveWithin(int descriptor, char* bytes, std::size_t size, std::chrono::steady_clock::time_point until);

} // namespace ov::rpc
