#pragma once

#include <cstddef>
#include <string_view>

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
    // The process's /proc/<pid>/statm, kept open by one who reads its size
    // often (the server, a worker's at each page); -1 when it is gone.
    static int open(pid_t pid);
    // The bytes resident that an open statm tells now; 0 once its process is gone.
    static std::size_t bytesIn(int statm);
    // The resident pages a line of /proc/<pid>/statm gives; 0 when it does not read as one.
    static std::size_t residentPagesIn(std::string_view statm);
    // Returns the free memory at the top and in the middle of the C heap.
    static void giveBack();
};

} // namespace ov
