#pragma once

#include <QString>

namespace ov::StoredName {

// Ids that people type (customers, employees, privileged users) are matched
// without regard to the case of any letter: equal once case-folded letter by
// letter ("JÜRGEN" is "Jürgen", "ΣΊΣΥΦΟΣ" is "σίσυφος"). A letter that folds
// into two ("ß" and "SS") is not matched: that would join ids of different
// lengths.
bool same(const QString& a, const QString& b);

// Whether the store's own text comparison takes the two as one: it knows the
// case of ASCII letters only.
bool sameInStore(const QString& a, const QString& b);

} // namespace ov::StoredName
