#pragma once

#include <cstddef>

#include <sys/types.h>

namespace ov {

// The memory a process holds in RAM now, and a way to hand freed heap
// memory back to the system.
class ResidentMemory {
public:
    // Bytes this process holds resident; 0 when the system does not tell.
    static std::size_t bytes();
    // The same of another process (a page worker); 0 when it is gone.
    static std::size_t bytesOf(pid_t pid);
    // Returns the free memory at the top and in the middle of the C heap.
    static void giveBack();
};

} // namespace ov
