#pragma once

#include "common/automation/MemberTable.h"
#include "console/pages/PageSnapshot.h"

namespace ov::console {

// A page element as late-bound callers pass it to FindSelected: the element
// an event started at, its ancestors and its document's form controls.
class PageElement : public Dispatchable<PageElement> {
public:
    explicit PageElement(PageSnapshot snapshot) : snapshot_(std::move(snapshot)) {}
    static const MemberTable<PageElement>& members();

    const PageSnapshot& snapshot() const { return snapshot_; }

    // The page that a call's argument carries; an empty one (no element) when
    // the argument is Nothing, not an object, or another kind of object.
    static PageSnapshot snapshotOf(const Variant& argument);

private:
    PageSnapshot snapshot_;
};

} // namespace ov::console
