#pragma once

#include "server/datastore/ColumnKind.h"
#include "server/datastore/StatementAuthorizer.h"

#include <QString>

#include <optional>
#include <vector>

namespace ov {

// The kind of a result column that no table column gives, told from the
// statement's own words: the column's name (the expression as written when it
// has no AS) and the table columns the statement reads.
//
//   named after a column of a table the statement reads   -> that column's kind
//   MIN(c), MAX(c)                                        -> c's kind
//   SUM(c), TOTAL(c), AVG(c) of a money column            -> money
//   anything else                                         -> nullopt: the stored value decides
//
// A name that the statement's tables give different kinds decides nothing.
class ComputedColumnKind {
public:
    static std::optional<ColumnKind> of(const QString& name, const std::vector<ReadColumn>& reads);
    // Whether the columns a statement reads can give a column of that name a
    // kind at all: an aggregate of one column, or the name of a column of
    // some table or stored query. When not, of() is nullopt whatever the
    // statement reads, and the statement need not be compiled to learn it.
    static bool readsCanDecide(const QString& name);

private:
    static std::optional<ColumnKind> ofColumnNamed(const QString& column, const std::vector<ReadColumn>& reads);
    static std::optional<ColumnKind> ofAggregate(const QString& name, const std::vector<ReadColumn>& reads);
};

} // namespace ov
