/*
 * Turns the leading rows of a read-ahead batch into one script array of four blocks. toScript
 * first lets plainRows settle how many rows go and, through admit, what each column holds; only
 * then does column pick a builder for each. The builders check nothing again: they read cells as
 * the kind admit settled, so a change to what admit lets through must be matched in them. Both
 * passes use the same date cache.
 */
#include "server/host/pages/engine/RowBatch.h"

#include <QHash>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <limits>

namespace ov {

namespace {

// Boolean is left out, so such a column goes as Values and the script gets true and false, not
// numbers.
bool isNumber(Variant::Type type)
{
    switch (type) {
    case Variant::Type::Integer:
    case Variant::Type::Long:
    case Variant::Type::Single:
    case Variant::Type::Double:
    case Variant::Type::Currency:
        return true;
    default:
        return false;
    }
}

// The number a value of a numeric kind reads as in a script.
double numberOf(const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Integer: return double(value.asInteger());
    case Variant::Type::Long: return double(value.asLong());
    case Variant::Type::Single: return double(value.asSingle());
    case Variant::Type::Double: return value.asDouble();
    case Variant::Type::Currency: return value.asCurrency().toDouble();
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

template <class T>
QByteArray block(const std::vector<T>& items)
{
    // The bytes are copied in the machine's own order, so the vector may go afterwards; three
    // 32-bit items make 12 bytes.
    return QByteArray(reinterpret_cast<const char*>(items.data()), qsizetype(items.size() * sizeof(T)));
}

} // namespace

RowBatch::RowBatch(QJSEngine& engine, LocalDateCache& dates, std::function<QJSValue(const Variant&)> toScript)
    : engine_(engine), dates_(dates), valueToScript_(std::move(toScript))
{
}

QJSValue RowBatch::toScript(const RowCursor::Rows& rows, std::size_t& taken)
{
    const std::size_t width = std::size_t(rows.names.size());
    std::vector<Seen> seen(width, Seen::Nulls);
    // Must come before any column is built: a column holding 1 and later "a" is Values from its
    // first row, which only the full pass can tell.
    taken = plainRows(rows, seen);
    if (taken == 0)
        return QJSValue(QJSValue::NullValue);
    // Cut to the rows taken, so that positions and columns have the same length.
    std::vector<std::int32_t> positions(rows.positions.begin(), rows.positions.begin() + std::ptrdiff_t(taken));
    QJSValue columns = engine_.newArray(quint32(width));
    QJSValue spellings = engine_.newArray(quint32(width));
    QJSValue kinds = engine_.newArray(quint32(width));
    for (std::size_t c = 0; c < width; ++c) {
        columns.setProperty(quint32(c), column(rows, taken, c, seen[c]));
        spellings.setProperty(quint32(c), rows.names[qsizetype(c)]);
        kinds.setProperty(quint32(c), int(kindOf(seen[c])));
    }
    QJSValue out = engine_.newArray(4);
    out.setProperty(0, engine_.toScriptValue(block(positions)));
    out.setProperty(1, columns);
    out.setProperty(2, kinds);
    out.setProperty(3, spellings);
    return out;
}

// How many rows from the first can be handed out; `seen` ends as their columns hold.
std::size_t RowBatch::plainRows(const RowCursor::Rows& rows, std::vector<Seen>& seen)
{
    const std::size_t width = seen.size();
    std::vector<Seen> row(width);
    std::size_t taken = 0;
    for (; taken < rows.positions.size(); ++taken) {
        // Each row is tried on a copy. If its second cell is refused, what its first cell did to
        // the copy is dropped, and `seen` still describes only the rows taken.
        row = seen;
        // Cells lie row by row: with a width of 3, row 2 starts at cell 6.
        const Variant* cells = rows.cells.data() + taken * width;
        for (std::size_t c = 0; c < width; ++c)
            if (!admit(cells[c], row[c]))
                return taken;
        seen.swap(row);
    }
    return taken;
}

// Whether the value can be handed out from a column that has held `column`,
// which then holds it too.
bool RowBatch::admit(const Variant& value, Seen& column)
{
    const Variant::Type type = value.type();
    // A null fits any column and leaves its kind as it was.
    if (type == Variant::Type::Null)
        return true;
    if (type == Variant::Type::Empty || type == Variant::Type::Missing || type == Variant::Type::Object
        || type == Variant::Type::Array)
        return false;
    if (type == Variant::Type::Date) {
        // Dates share a column only with nulls: a date after a number, or a number after a date,
        // ends the batch before that row.
        if (column != Seen::Nulls && column != Seen::Dates)
            return false;
        column = Seen::Dates;
        // The column is marked even when the date is refused, which does no harm, as plainRows
        // then drops its copy.
        return dates_.msecsSinceEpoch(value.asDate()).has_value();
    }
    if (column == Seen::Dates)
        return false;
    // A number that is NaN stays with Values, since NaN in a Numbers block stands for null.
    Seen kind = Seen::Values;
    if (isNumber(type) && !std::isnan(numberOf(value)))
        kind = Seen::Numbers;
    else if (type == Variant::Type::String)
        kind = Seen::Texts;
    // The first value sets the kind and a different one widens it for good: 5 gives Numbers, then
    // "x" gives Values, and a later 7 leaves it at Values.
    column = column == Seen::Nulls || column == kind ? kind : Seen::Values;
    return true;
}

RowBatch::Kind RowBatch::kindOf(Seen seen)
{
    switch (seen) {
    // A column of nulls alone goes as Numbers, a block of NaN, and so needs no kind of its own.
    case Seen::Nulls:
    case Seen::Numbers: return Kind::Numbers;
    case Seen::Dates: return Kind::Dates;
    case Seen::Texts: return Kind::Texts;
    case Seen::Values: break;
    }
    return Kind::Values;
}

QJSValue RowBatch::column(const RowCursor::Rows& rows, std::size_t taken, std::size_t c, Seen seen)
{
    switch (kindOf(seen)) {
    case Kind::Numbers: return numbers(rows, taken, c, false);
    case Kind::Dates: return numbers(rows, taken, c, true);
    case Kind::Texts: return texts(rows, taken, c);
    case Kind::Values: break;
    }
    return values(rows, taken, c);
}

QJSValue RowBatch::numbers(const RowCursor::Rows& rows, std::size_t taken, std::size_t c, bool dates)
{
    const std::size_t width = std::size_t(rows.names.size());
    // Nulls are skipped below and keep this NaN: 5, null, 7 gives 5, NaN, 7.
    std::vector<double> items(taken, std::numeric_limits<double>::quiet_NaN());
    for (std::size_t r = 0; r < taken; ++r) {
        const Variant& value = rows.cells[r * width + c];
        if (value.isNull())
            continue;
        // The date is dereferenced unchecked because admit refused every row whose date the cache
        // could not convert.
        items[r] = dates ? double(*dates_.msecsSinceEpoch(value.asDate())) : numberOf(value);
    }
    return engine_.toScriptValue(block(items));
}

// A report's texts repeat (customers, workstations): each distinct text
// crosses once per batch.
QJSValue RowBatch::texts(const RowCursor::Rows& rows, std::size_t taken, std::size_t c)
{
    const std::size_t width = std::size_t(rows.names.size());
    QStringList distinct;
    QHash<QString, std::int32_t> indexes;
    std::vector<std::int32_t> items(taken, -1);
    for (std::size_t r = 0; r < taken; ++r) {
        const Variant& value = rows.cells[r * width + c];
        if (value.isNull())
            continue;
        const QString& text = value.asString();
        auto found = indexes.constFind(text);
        if (found == indexes.constEnd()) {
            // The index is the list's size before the text is added: "A", "B", "A" gives the texts
            // A, B and the indexes 0, 1, 0.
            found = indexes.insert(text, std::int32_t(distinct.size()));
            distinct << text;
        }
        items[r] = *found;
    }
    QJSValue pair = engine_.newArray(2);
    pair.setProperty(0, engine_.toScriptValue(distinct));
    pair.setProperty(1, engine_.toScriptValue(block(items)));
    return pair;
}

QJSValue RowBatch::values(const RowCursor::Rows& rows, std::size_t taken, std::size_t c)
{
    const std::size_t width = std::size_t(rows.names.size());
    QJSValue items = engine_.newArray(quint32(taken));
    // Nulls go through the callback too, as this form has no mark for them.
    for (std::size_t r = 0; r < taken; ++r)
        items.setProperty(quint32(r), valueToScript_(rows.cells[r * width + c]));
    return items;
}

} // namespace ov
