#pragma once

#include "common/automation/LocalDateCache.h"
#include "common/automation/RowCursor.h"

#include <QJSEngine>
#include <QJSValue>

#include <functional>

namespace ov {

// The script form of rows read ahead, column by column, so that a batch of
// thousands of rows crosses into the engine as a few blocks:
//
//   [positions, columns, kinds, names as spelled]
//
// positions: an ArrayBuffer of 32-bit positions, one per row. Each column by
// its kind (the same for every row of the batch):
//   Numbers  an ArrayBuffer of 64-bit floats; NaN for null
//   Dates    the same, each the date's time value (local time)
//   Texts    [the distinct texts, an ArrayBuffer of 32-bit indexes into them; -1 for null]
//   Values   a list of the values as they stand
// The names are as the statement spells them: the script side lower-cases
// them itself when they are not the last batch's (the engine's toLowerCase is
// QString::toLower). The rows end before the first holding a value the script
// side would not hand out as it stands (no value, an object, a list, a date
// outside the calendar, a date in a column of other values): reads of it go
// to the object.
class RowBatch {
public:
    enum class Kind { Numbers = 0, Dates = 1, Texts = 2, Values = 3 };

    // toScript: the script form of one value, for the Values columns.
    RowBatch(QJSEngine& engine, LocalDateCache& dates, std::function<QJSValue(const Variant&)> toScript);

    // Null when not even the first row can be handed out; `taken` tells how many rows were.
    QJSValue toScript(const RowCursor::Rows& rows, std::size_t& taken);

private:
    // What a column has held so far: only nulls, or values of one kind.
    enum class Seen { Nulls, Numbers, Dates, Texts, Values };

    std::size_t plainRows(const RowCursor::Rows& rows, std::vector<Seen>& seen);
    bool admit(const Variant& value, Seen& column);
    QJSValue column(const RowCursor::Rows& rows, std::size_t taken, std::size_t c, Seen seen);
    QJSValue numbers(const RowCursor::Rows& rows, std::size_t taken, std::size_t c, bool dates);
    QJSValue texts(const RowCursor::Rows& rows, std::size_t taken, std::size_t c);
    QJSValue values(const RowCursor::Rows& rows, std::size_t taken, std::size_t c);
    static Kind kindOf(Seen seen);

    QJSEngine& engine_;
    LocalDateCache& dates_;
    std::function<QJSValue(const Variant&)> valueToScript_;
};

} // namespace ov
