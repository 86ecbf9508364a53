/*
 * Answers look-ups from one of two stores, filled by the first call: a plain list for up to 8
 * names, a hash for 9 or more.
 */
#include "server/datastore/FieldIndex.h"

namespace ov {

void FieldIndex::clear()
{
    built_ = false;
    lower_.clear();
    positions_.clear();
}

int FieldIndex::find(const QString& name, const std::function<QStringList()>& names) const
{
    if (!built_)
        build(names());
    const QString lower = name.toLower();
    if (!positions_.isEmpty())
        return positions_.value(lower, -1);
    for (std::size_t i = 0; i < lower_.size(); ++i)
        if (lower_[i] == lower)
            return int(i);
    return -1;
}

void FieldIndex::build(const QStringList& names) const
{
    built_ = true;
    if (names.size() <= MostSearched) {
        lower_.reserve(std::size_t(names.size()));
        for (const QString& name : names)
            lower_.push_back(name.toLower());
        return;
    }
    positions_.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QString lower = names[i].toLower();
        // insert() would overwrite, so the test keeps the first column: with bID at 2 and BID at
        // 7, both spellings give 2, as the search in a row would.
        if (!positions_.contains(lower))
            positions_.insert(lower, i);
    }
}

} // namespace ov
