#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ov {

// The position of a recordset's field by name, without regard to case: the
// first column whose lower-case name is the name's. Nothing is made until the
// first look-up (a page reads most fields from its batches and never asks),
// and a recordset of few columns is searched in a row rather than hashed.
class FieldIndex {
public:
    // Columns up to this many are searched one by one.
    static constexpr qsizetype MostSearched = 8;

    // names: the columns' names, asked at the first look-up after a clear().
    // -1 when no column has the name.
    int find(const QString& name, const std::function<QStringList()>& names) const;
    void clear();

private:
    void build(const QStringList& names) const;

    mutable bool built_ = false;
    mutable std::vector<QString> lower_;       // few columns: each name in lower case
    mutable QHash<QString, int> positions_;    // many: lower-case name -> its first column
};

} // namespace ov
