#include "server/host/pages/engine/ResidentMemory.h"

#include <cstdio>

#include <malloc.h>
#include <unistd.h>

namespace ov {

namespace {

std::size_t residentIn(const char* statm)
{
    std::FILE* file = std::fopen(statm, "r");
    if (!file)
        return 0;
    unsigned long total = 0;
    unsigned long resident = 0;
    const int read = std::fscanf(file, "%lu %lu", &total, &resident);
    std::fclose(file);
    return read == 2 ? std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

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
    malloc_trim(0);
}

} // namespace ov
