#pragma once

#include "common/automation/Variant.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace ov {

// An object with a current row (a recordset) that a script engine may read
// ahead of: while a page only reads and moves forward, the rows ahead cross
// into the engine at once, and the reads and moves in between are answered
// there without a call per read. Whatever else the page calls on the cursor
// or its parts, or gives one of them to, first puts the cursor back where the
// page left it (moveToRow) and, unless its role only reads, drops what was
// read ahead. So no object may keep a cursor it was given and change it later.
class RowCursor {
public:
    // What a member of the cursor, or of one of its parts, does to the rows:
    // tells whether the cursor is past its last row, moves to the next one,
    // gives a column's value in the current row (its own column, or the one a
    // name or position names), gives the columns (a name or position: one of
    // them), or only reads where the cursor stands. A member without a role
    // may change anything. Fixed for each member of a class.
    enum class Role { None = 0, AtEnd = 1, Next = 2, Value = 3, Columns = 4, Reads = 5 };

    // The current row and the live rows after it, each with a value in every
    // column: `positions` tells where each stands (for moveToRow), `cells`
    // holds their values row after row, `names` the columns' names.
    struct Rows {
        QStringList names;
        std::vector<int> positions;
        std::vector<Variant> cells;
    };

    virtual ~RowCursor() = default;

    // At most `count` rows from the current one; none when reads of the
    // current row would not be plain now (no current row, an edit under way,
    // rows not fetched or failed to fetch). Changes nothing a page can see.
    virtual std::optional<Rows> rowsAhead(int count) = 0;
    // Makes a row that rowsAhead gave the current one, as moves to it would.
    virtual void moveToRow(int position) = 0;
};

} // namespace ov
