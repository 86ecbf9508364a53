#pragma once

namespace ov {

// What a member takes and gives, as its callers see it: how many arguments it
// declares, how many of the last ones a caller may leave out, and whether a
// value comes back. Scripts read a property that needs arguments as something
// to call, and the page documentation is held against it.
struct MemberForm {
    int arguments = 0;
    int optional = 0;
    bool givesValue = false;

    int required() const { return arguments - optional; }
    friend bool operator==(const MemberForm&, const MemberForm&) = default;
};

} // namespace ov
