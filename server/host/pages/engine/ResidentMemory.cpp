/*
 * Reads how much memory a process has resident from its statm file under /proc. A caller can keep
 * a descriptor from open() and measure repeatedly with bytesIn(), or use bytes() and bytesOf(),
 * which open and close the file each time. Failure to open, read or parse gives 0.
 */
#include "server/host/pages/engine/ResidentMemory.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace ov {

namespace {

std::size_t residentIn(const char* statm)
{
    const int file = ::open(statm, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    const std::size_t bytes = ResidentMemory::bytesIn(file);
    ::close(file);
    return bytes;
}

} // namespace

// The caller owns the descriptor and must close it; it is negative when the file cannot be opened.
int ResidentMemory::open(pid_t pid)
{
    char statm[32];
    std::snprintf(statm, sizeof statm, "/proc/%d/statm", int(pid));
    return ::open(statm, O_RDONLY | O_CLOEXEC);
}

// Read with plain system calls into a buffer on the stack, from the start
// each time: the file is made anew for each read.
std::size_t ResidentMemory::bytesIn(int statm)
{
    char text[128];
    ssize_t got = 0;
    // A signal can interrupt the read before it delivers anything, so it is tried again.
    do
        got = ::pread(statm, text, sizeof text, 0);
    while (got < 0 && errno == EINTR);
    static const std::size_t pageBytes = std::size_t(::sysconf(_SC_PAGESIZE));
    return got > 0 ? residentPagesIn(std::string_view(text, std::size_t(got))) * pageBytes : 0;
}

std::size_t ResidentMemory::residentPagesIn(std::string_view statm)
{
    // "size resident shared text lib data dt", in pages.
    const char* at = statm.data();
    const char* const end = at + statm.size();
    unsigned long long total = 0;
    unsigned long long resident = 0;
    auto [afterTotal, totalError] = std::from_chars(at, end, total);
    // A total with no space after it has no resident field following, so the text is refused.
    if (totalError != std::errc() || afterTotal == end || *afterTotal != ' ')
        return 0;
    auto [afterResident, residentError] = std::from_chars(afterTotal + 1, end, resident);
    if (residentError != std::errc() || (afterResident != end && *afterResident != ' ' && *afterResident != '\n'))
        return 0;
    // "1000 250 30" gives 250, which bytesIn() turns into 1024000 bytes with pages of 4096.
    return std::size_t(resident);
}

std::size_t ResidentMemory::bytes()
{
    return residentIn("/proc/self/statm");
}

std::size_t ResidentMemory::bytesOf(pid_t pid)
{
    char statm[32];
    std::snprintf(statm, sizeof statm, "/proc/%d/statm", int(pid));
    return residentIn(statm);
}

void ResidentMemory::giveBack()
{
    // Freed memory can stay with the allocator and still count as resident; this asks it to return
    // what it can to the system.
    malloc_trim(0);
}

} // namespace ov
