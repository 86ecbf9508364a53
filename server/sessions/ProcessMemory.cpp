#include "server/sessions/ProcessMemory.h"

#include <malloc.h>

namespace ov {

namespace {
constexpr int KeptFreeMemory = 64 * 1024 * 1024;
constexpr int LargestBlockFromHeap = 32 * 1024 * 1024;
} // namespace

void keepFreedMemoryForReuse()
{
    mallopt(M_TRIM_THRESHOLD, KeptFreeMemory);
    mallopt(M_MMAP_THRESHOLD, LargestBlockFromHeap);
}

} // namespace ov
