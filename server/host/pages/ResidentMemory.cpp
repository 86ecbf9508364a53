#include "server/host/pages/ResidentMemory.h"

#include <cstdio>

#include <malloc.h>
#include <unistd.h>

namespace ov {

std::size_t ResidentMemory::bytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long total = 0;
    unsigned long resident = 0;
    const int read = std::fscanf(file, "%lu %lu", &total, &resident);
    std::fclose(file);
    return read == 2 ? std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

void ResidentMemory::giveBack()
{
    malloc_trim(0);
}

} // namespace ov
