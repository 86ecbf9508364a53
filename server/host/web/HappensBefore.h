#pragma once

#ifdef OV_THREAD_SANITIZE
#include <sanitizer/tsan_interface.h>
#endif

namespace ov {

// Tells the thread sanitizer of a hand-over it cannot see: one that goes
// through Qt's own queues (its thread pool, its posted events), whose locks
// are inside Qt where the sanitizer does not look. The sending thread calls
// released() once it has written all it hands over; the receiving thread
// calls acquired() before it reads any of it. Both name the object handed
// over. Nothing in the other builds.
struct HappensBefore {
    static void released(const void* object)
    {
#ifdef OV_THREAD_SANITIZE
        __tsan_release(const_cast<void*>(object));
#else
        (void)object;
#endif
    }

    static void acquired(const void* object)
    {
#ifdef OV_THREAD_SANITIZE
        __tsan_acquire(const_cast<void*>(object));
#else
        (void)object;
#endif
    }
};

} // namespace ov
