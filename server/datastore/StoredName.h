#pragma once

#include <QString>
#include <QStringList>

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

// What to ask the store's own comparison for, so that every stored id that
// is the same as `id` is among the rows found: each spelling of the id's
// first characters (every character that folds as the id's does, ASCII
// letters in one case, since the store folds those itself), taking
// characters while the spellings stay at most `most`. `whole` when they
// spell the whole id (the rows are then those equal to one of them), else
// the rows are those beginning with one of them.
struct Spellings {
    QStringList texts;
    bool whole = false;
};
Spellings spellingsInStore(const QString& id, int most);

} // namespace ov::StoredName
