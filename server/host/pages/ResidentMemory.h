#pragma once

#include <cstddef>

namespace ov {

// The memory the process holds in RAM now, and a way to hand freed heap
// memory back to the system.
class ResidentMemory {
public:
    // Bytes resident; 0 when the system does not tell.
    static std::size_t bytes();
    // Returns the free memory at the top and in the middle of the C heap.
    static void giveBack();
};

} // namespace ov
