#pragma once

#include "common/automation/Failure.h"

namespace ov {

// The store as the kept writes see it. While writes wait to be written again,
// the store is held: every other write is refused at once, so that none
// overtakes them and none waits on the event loop for a store that is known to
// be unable to take it.
class StoreHold {
public:
    virtual ~StoreHold() = default;
    // Whether the failure is the store's (it cannot take writes for now) and
    // not the write's own, so that the same write may succeed later.
    virtual bool cannotWrite(const Failure& failure) const = 0;
    virtual void hold(const Failure& why) = 0;
    virtual void release() = 0;
    // True while a change of the store is open: a kept write is written in a
    // change of its own, never as part of another that may still fail.
    virtual bool changeOpen() const = 0;
    // True once the store's file is no longer the one at its path; the first
    // time, the store is held for good and that is said. Asked before every
    // kept write, so that no money goes into a file nobody will read again.
    virtual bool fileLeftItsPath() { return false; }
};

} // namespace ov
