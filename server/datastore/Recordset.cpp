#include "server/datastore/Recordset.h"

#include "server/datastore/ComputedColumnKind.h"
#include "server/datastore/CountedResource.h"
#include "server/datastore/QuotedIdentifier.h"
#include "server/datastore/RowCells.h"
#include "server/datastore/Schema.h"

#include <algorithm>
#include <memory_resource>

#include <sqlite3.h>

#include <set>

namespace ov {

namespace store_detail {

struct RecordsetColumn {
    QString name;                   // as the statement names it
    std::optional<ColumnKind> kind; // nullopt: the stored value decides
    QString table;                  // the table it comes from; empty when computed
    QString origin;                 // its name in that table
    bool computed = false;          // its kind told from the statement's words (ComputedColumnKind)
    bool writable = false;          // it comes from the recordset's base table
};

struct RecordsetRow {
    RowCells values;                                  // as last read from the database
    // Set since, not yet written; none until a field of the row is set, so
    // that rows only read keep one pointer for changes.
    std::unique_ptr<std::vector<std::optional<StoredValue>>> changes;
    bool deleted = false;

    RecordsetRow(std::size_t columns, std::pmr::memory_resource* store) : values(columns, store) {}
    // A fetched row: its cells are made in place from the statement's current row.
    RecordsetRow(sqlite3_stmt* statement, std::size_t columns, std::pmr::memory_resource* store)
        : values(statement, columns, store)
    {
    }
    bool changed() const
    {
        if (changes)
            for (const auto& c : *changes)
                if (c)
                    return true;
        return false;
    }
    void clearChanges() { changes.reset(); }
    const std::optional<StoredValue>& changeAt(std::size_t i) const
    {
        static const std::optional<StoredValue> none;
        return changes && i < changes->size() ? (*changes)[i] : none;
    }
    std::optional<StoredValue>& change(std::size_t i)
    {
        if (!changes)
            changes = std::make_unique<std::vector<std::optional<StoredValue>>>(values.size());
        return (*changes)[i];
    }
    const StoredValue& current(std::size_t i) const
    {
        const auto& c = changeAt(i);
        return c ? *c : values[i];
    }
};

} // namespace store_detail

using store_detail::RecordsetColumn;
using store_detail::RecordsetRow;

namespace {

const QString Source = QStringLiteral("Orvane.Recordset");
// How many fetched rows at a time are counted in the counted memory.
constexpr std::size_t CountEveryRows = 1024;

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The heap a cell's text or bytes take beside the cell itself.
std::size_t heapOf(const StoredValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return text->capacity() > 0 ? sizeof(QArrayData) + std::size_t(text->capacity() + 1) * sizeof(QChar) : 0;
    if (const auto* bytes = std::get_if<QByteArray>(&value))
        return bytes->capacity() > 0 ? sizeof(QArrayData) + std::size_t(bytes->capacity() + 1) : 0;
    return 0;
}

} // namespace

Recordset::Recordset() = default;

Recordset::~Recordset()
{
    uncountRows();
}

RecordsetPtr Recordset::create()
{
    return RecordsetPtr(new Recordset());
}

bool Recordset::fail(int code, const QString& description)
{
    error_ = {code, Source, description};
    return false;
}

bool Recordset::requireOpen(const char* operation)
{
    if (open_ && connection_ && connection_->opening() == openedIn_)
        return true;
    return fail(StoreErrors::ObjectClosed,
                QStringLiteral("Operation is not allowed when the object is closed (%1).").arg(QString::fromLatin1(operation)));
}

bool Recordset::open(const CommandPtr& command)
{
    if (openWith(command, false))
        return true;
    statementError_ = error_;
    return false;
}

bool Recordset::openReadOnly(const CommandPtr& command)
{
    if (openWith(command, true))
        return true;
    statementError_ = error_;
    return false;
}

bool Recordset::openWith(const CommandPtr& command, bool readOnly)
{
    close();
    error_.clear();
    if (!command)
        return fail(StoreErrors::ObjectClosed, QStringLiteral("No command to open."));
    pending_ = command->prepareBound();
    if (!pending_) {
        error_ = command->lastError();
        return false;
    }
    connection_ = command->connection();
    openedIn_ = connection_->opening();
    readOnly_ = readOnly;

    sqlite3_stmt* st = pending_.get();
    std::set<QString> tables;
    const int count = sqlite3_column_count(st);
    for (int i = 0; i < count; ++i) {
        RecordsetColumn c;
        c.name = fromUtf8(sqlite3_column_name(st, i));
        c.table = fromUtf8(sqlite3_column_table_name(st, i));
        c.origin = fromUtf8(sqlite3_column_origin_name(st, i));
        // A computed column may still name an origin (a scalar subquery's column);
        // it is never written back.
        c.kind = command->declaredColumnKind(c.name);
        if (!c.kind)
            c.kind = Schema::computedColumnKind(c.name);
        if (c.kind) {
            c.table.clear();
            c.origin.clear();
        } else if (!c.table.isEmpty()) {
            c.kind = Schema::columnKind(c.table, c.origin);
        }
        if (!c.table.isEmpty())
            tables.insert(c.table.toLower());
        columns_.push_back(std::move(c));
    }
    kindComputedColumns(command->text());
    // Changes go to one table; a row joined from several cannot be written.
    if (tables.size() == 1) {
        for (RecordsetColumn& c : columns_)
            if (!c.table.isEmpty()) {
                baseTable_ = c.table;
                c.writable = true;
            }
    }
    open_ = true;
    position_ = 0;
    return runIfWriting();
}

// The columns that neither a declaration nor a table gives a kind take one from
// the statement's words; the statement is compiled again only for a name that
// what it reads can decide (`SELECT 1 AS one` is never compiled twice).
void Recordset::kindComputedColumns(const QString& sql)
{
    std::optional<std::vector<ReadColumn>> reads;
    for (RecordsetColumn& c : columns_) {
        if (c.kind || !c.table.isEmpty() || !ComputedColumnKind::readsCanDecide(c.name))
            continue;
        if (!reads)
            reads = connection_->columnsRead(sql);
        c.kind = ComputedColumnKind::of(c.name, *reads);
        c.computed = c.kind.has_value();
    }
}

// A reader's rows wait for the first read (one opened only to add a row never
// loads its table), but a statement that changes data runs now: its change is
// done, or its failure known, when the open returns.
bool Recordset::runIfWriting()
{
    if (sqlite3_stmt_readonly(pending_.get()) && !columns_.empty())
        return true;
    if (ensureLoaded())
        return true;
    const Failure why = error_;
    close();
    error_ = why;
    return false;
}

void Recordset::close()
{
    pending_.reset();
    columns_.clear();
    rows_.clear();
    deletedRows_ = 0;
    newRow_.reset();
    cellStore_.reset();
    uncountRows();
    counted_.reset();
    fieldIndexes_.clear();
    baseTable_.clear();
    open_ = false;
    loaded_ = false;
    fetchError_.clear();
    statementError_.clear();
    readOnly_ = false;
    position_ = 0;
    editMode_ = EditMode::None;
}

// --- loading ---------------------------------------------------------------

// The cells of every row come from one store that grows in large blocks and
// is given back whole when the recordset closes: a row of its own from the
// heap cost a month's report more than reading it. The blocks are counted in
// the thread's counted memory when it names one (a page's).
std::pmr::memory_resource* Recordset::cellStore()
{
    if (!cellStore_) {
        counted_ = CountedResource::current();
        cellStore_ = counted_ ? std::make_unique<std::pmr::monotonic_buffer_resource>(counted_.get())
                              : std::make_unique<std::pmr::monotonic_buffer_resource>();
    }
    return cellStore_.get();
}

bool Recordset::onUnloadedAddedRow() const
{
    return !loaded_ && (editMode_ == EditMode::Adding || (position_ >= 0 && position_ < int(rows_.size())));
}

bool Recordset::ensureLoaded()
{
    if (loaded_ && fetchError_.isSet())
        error_ = fetchError_;
    if (loaded_)
        return !fetchError_.isSet();
    if (!requireOpen("read"))
        return false;
    std::deque<RecordsetRow> loaded;
    sqlite3_stmt* st = pending_.get();
    std::pmr::memory_resource* store = cellStore();
    // Counted as they come, so that what a long fetch holds is known while
    // it runs, not only once it is done.
    std::size_t outside = 0;
    const int rc = connection_->runSteps(st, [&] {
        int last;
        while ((last = sqlite3_step(st)) == SQLITE_ROW) {
            const RecordsetRow& row = loaded.emplace_back(st, columns_.size(), store);
            outside += sizeof(RecordsetRow);
            for (const StoredValue& cell : row.values)
                outside += heapOf(cell);
            if (loaded.size() % CountEveryRows == 0) {
                countRows(outside);
                outside = 0;
            }
        }
        return last;
    });
    countRows(outside);
    pending_.reset();
    loaded_ = true;
    if (rc != SQLITE_DONE) {
        uncountRows();
        // A reader that fails while fetching has no rows, and every read of
        // it fails with the engine's error: a failure never reads as the end.
        error_ = connection_->engineError(Source);
        fetchError_ = error_;
        rows_.clear();
        deletedRows_ = 0;
        position_ = 0;
        return false;
    }
    mergeAddedRows(std::move(loaded));
    return true;
}

// The fetched rows themselves and their texts live outside the cell store;
// they count in the same counted memory, as fetched, until the recordset
// closes.
void Recordset::countRows(std::size_t outside)
{
    if (!counted_)
        return;
    counted_->countOutside(outside);
    countedOutside_ += outside;
}

void Recordset::uncountRows()
{
    if (counted_)
        counted_->uncountOutside(countedOutside_);
    countedOutside_ = 0;
}

// Rows added before the first read are kept at the end, as they were added;
// their copies in the fetched rows are dropped.
void Recordset::mergeAddedRows(std::deque<RecordsetRow> loaded)
{
    if (rows_.empty()) { // the common case: nothing was added, the rows are taken as they are
        rows_ = std::move(loaded);
        deletedRows_ = 0;
        position_ = 0;
        return;
    }
    const bool wasOnAdded = position_ >= 0 && position_ < int(rows_.size());
    const int currentAdded = position_;
    std::deque<RecordsetRow> added = std::move(rows_);
    rows_.clear();
    for (RecordsetRow& row : loaded) {
        bool duplicate = false;
        for (const RecordsetRow& a : added)
            duplicate = duplicate || a.values == row.values;
        if (!duplicate)
            rows_.push_back(std::move(row));
    }
    const int firstAdded = int(rows_.size());
    for (RecordsetRow& a : added)
        rows_.push_back(std::move(a));
    deletedRows_ = int(std::count_if(rows_.begin(), rows_.end(), [](const RecordsetRow& r) { return r.deleted; }));
    position_ = wasOnAdded && !added.empty() ? firstAdded + currentAdded : 0;
}

// --- navigation ------------------------------------------------------------

int Recordset::liveCount() const
{
    return int(rows_.size()) - deletedRows_;
}

bool Recordset::hasCurrentRow() const
{
    if (editMode_ == EditMode::Adding)
        return true;
    return position_ >= 0 && position_ < int(rows_.size()) && !rows_[position_].deleted;
}

bool Recordset::eof()
{
    if (!open_)
        return true;
    if (editMode_ == EditMode::Adding || onUnloadedAddedRow())
        return false;
    if (!ensureLoaded())
        return true;
    return liveCount() == 0 || position_ >= int(rows_.size());
}

bool Recordset::bof()
{
    if (!open_)
        return true;
    if (editMode_ == EditMode::Adding || onUnloadedAddedRow())
        return false;
    if (!ensureLoaded())
        return true;
    return liveCount() == 0 || position_ < 0;
}

int Recordset::recordCount()
{
    if (!open_ || !ensureLoaded())
        return 0;
    return liveCount();
}

int Recordset::nextLive(int from, int step) const
{
    for (int i = from; i >= 0 && i < int(rows_.size()); i += step)
        if (!rows_[i].deleted)
            return i;
    return -2;
}

bool Recordset::settlePendingEdit()
{
    return editMode_ == EditMode::None || update();
}

bool Recordset::moveTo(int position)
{
    position_ = position;
    return true;
}

bool Recordset::moveFirst()
{
    if (!requireOpen("MoveFirst") || !settlePendingEdit() || !ensureLoaded())
        return false;
    const int first = nextLive(0, 1);
    if (first < 0)
        return fail(StoreErrors::NoCurrentRecord, QStringLiteral("The recordset has no rows."));
    return moveTo(first);
}

bool Recordset::moveLast()
{
    if (!requireOpen("MoveLast") || !settlePendingEdit() || !ensureLoaded())
        return false;
    const int last = nextLive(int(rows_.size()) - 1, -1);
    if (last < 0)
        return fail(StoreErrors::NoCurrentRecord, QStringLiteral("The recordset has no rows."));
    return moveTo(last);
}

bool Recordset::moveNext()
{
    if (!requireOpen("MoveNext") || !settlePendingEdit() || !ensureLoaded())
        return false;
    // A deleted current row still counts as a position to move on from.
    if (rows_.empty() || position_ >= int(rows_.size()))
        return fail(StoreErrors::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True."));
    const int next = nextLive(position_ + 1, 1);
    return moveTo(next < 0 ? int(rows_.size()) : next);
}

bool Recordset::movePrevious()
{
    if (!requireOpen("MovePrevious") || !settlePendingEdit() || !ensureLoaded())
        return false;
    if (rows_.empty() || position_ < 0)
        return fail(StoreErrors::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True."));
    const int previous = nextLive(std::min(position_, int(rows_.size())) - 1, -1);
    return moveTo(previous < 0 ? -1 : previous);
}

// --- fields ----------------------------------------------------------------

int Recordset::fieldCount() const
{
    return int(columns_.size());
}

QString Recordset::fieldName(int index) const
{
    return index >= 0 && index < fieldCount() ? columns_[index].name : QString();
}

int Recordset::fieldIndex(const QString& name) const
{
    return fieldIndexes_.find(name, [this] {
        QStringList names;
        for (const RecordsetColumn& column : columns_)
            names << column.name;
        return names;
    });
}

bool Recordset::hasField(const QString& name) const
{
    return fieldIndex(name) >= 0;
}

bool Recordset::currentRowReadable()
{
    if (!requireOpen("read"))
        return false;
    if (editMode_ != EditMode::Adding && !onUnloadedAddedRow() && !ensureLoaded())
        return false;
    if (!hasCurrentRow())
        return fail(StoreErrors::NoCurrentRecord,
                    QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    return true;
}

Variant Recordset::value(const QString& field)
{
    const int index = fieldIndex(field);
    if (index < 0) {
        fail(StoreErrors::ItemNotFound, QStringLiteral("The recordset has no field '%1'.").arg(field));
        return {};
    }
    return readField(index);
}

Variant Recordset::value(int index)
{
    if (index < 0 || index >= fieldCount()) {
        fail(StoreErrors::ItemNotFound, QStringLiteral("The recordset has no field %1.").arg(index));
        return {};
    }
    return readField(index);
}

Variant Recordset::readField(int index)
{
    if (!currentRowReadable())
        return {};
    const RecordsetRow& row = editMode_ == EditMode::Adding ? *newRow_ : rows_[position_];
    const StoredValue& stored = row.current(index);
    const RecordsetColumn& column = columns_[index];
    if (!column.kind)
        return StoredValues::toVariant(stored);
    // A mean of amounts, or any TOTAL, is a real number of ten-thousandths.
    const bool realAmount = column.computed && *column.kind == ColumnKind::Currency;
    auto converted = StoredValues::toVariant(*column.kind, realAmount ? StoredValues::wholeNumber(stored) : stored, error_);
    if (!converted) {
        error_.description += QStringLiteral(" (field %1)").arg(column.name);
        return {};
    }
    return *converted;
}

// --- reading ahead ----------------------------------------------------------

// Each row is read as value() reads it; the rows end before the first whose
// value in some column does not fit its kind, so that its read fails as usual.
std::optional<RowCursor::Rows> Recordset::rowsAhead(int count)
{
    if (!open_ || editMode_ != EditMode::None || onUnloadedAddedRow() || !ensureLoaded() || !hasCurrentRow())
        return std::nullopt;
    Rows ahead;
    for (const RecordsetColumn& column : columns_)
        ahead.names << column.name;
    const int width = fieldCount();
    const int current = position_;
    const Failure error = error_;
    for (int at = current; at >= 0 && int(ahead.positions.size()) < count; at = nextLive(at + 1, 1)) {
        position_ = at;
        const std::size_t start = ahead.cells.size();
        for (int i = 0; i < width; ++i)
            ahead.cells.push_back(readField(i));
        if (std::any_of(ahead.cells.begin() + std::ptrdiff_t(start), ahead.cells.end(),
                        [](const Variant& v) { return v.isEmpty(); })) {
            ahead.cells.resize(start);
            break;
        }
        ahead.positions.push_back(at);
    }
    position_ = current;
    error_ = error;
    return ahead;
}

void Recordset::moveToRow(int position)
{
    if (loaded_ && editMode_ == EditMode::None && position >= 0 && position < int(rows_.size()))
        moveTo(position);
}

bool Recordset::setValue(const QString& field, const Variant& value)
{
    const int index = fieldIndex(field);
    if (index < 0)
        return fail(StoreErrors::ItemNotFound, QStringLiteral("The recordset has no field '%1'.").arg(field));
    return setValue(index, value);
}

bool Recordset::setValue(int index, const Variant& value)
{
    if (index < 0 || index >= fieldCount())
        return fail(StoreErrors::ItemNotFound, QStringLiteral("The recordset has no field %1.").arg(index));
    if (!checkWritable())
        return false;
    const RecordsetColumn& column = columns_[index];
    if (!column.writable)
        return fail(StoreErrors::NotUpdatable, QStringLiteral("The field '%1' cannot be changed.").arg(column.name));
    if (!currentRowReadable())
        return false;
    std::optional<StoredValue> stored = column.kind ? StoredValues::fromVariant(*column.kind, value, error_)
                                                    : StoredValues::fromVariant(value, error_);
    if (!stored) {
        error_.source = Source;
        error_.description += QStringLiteral(" (field %1)").arg(column.name);
        return false;
    }
    RecordsetRow& row = editMode_ == EditMode::Adding ? *newRow_ : rows_[position_];
    if (editMode_ == EditMode::None)
        editMode_ = EditMode::Editing;
    // A column selected twice is one column of the table.
    for (std::size_t j = 0; j < columns_.size(); ++j)
        if (columns_[j].writable && columns_[j].origin.compare(column.origin, Qt::CaseInsensitive) == 0)
            row.change(j) = *stored;
    return true;
}

// --- changes ---------------------------------------------------------------

bool Recordset::checkWritable()
{
    if (!requireOpen("change"))
        return false;
    if (readOnly_)
        return fail(StoreErrors::NotAllowedInContext, QStringLiteral("The recordset is read-only."));
    if (baseTable_.isEmpty())
        return fail(StoreErrors::NotUpdatable, QStringLiteral("The rows of this recordset cannot be changed."));
    return true;
}

bool Recordset::addNew()
{
    if (!checkWritable() || !settlePendingEdit())
        return false;
    positionBeforeAdd_ = position_;
    newRow_ = std::make_unique<RecordsetRow>(columns_.size(), cellStore());
    editMode_ = EditMode::Adding;
    return true;
}

bool Recordset::cancelUpdate()
{
    if (!requireOpen("CancelUpdate"))
        return false;
    if (editMode_ == EditMode::Adding) {
        newRow_.reset();
        position_ = positionBeforeAdd_;
    } else if (editMode_ == EditMode::Editing && position_ >= 0 && position_ < int(rows_.size())) {
        rows_[position_].clearChanges();
    }
    editMode_ = EditMode::None;
    return true;
}

bool Recordset::update()
{
    if (!requireOpen("Update"))
        return false;
    // Refused even with nothing to write: the page learns it holds no writable rows.
    if (readOnly_)
        return fail(StoreErrors::NotAllowedInContext, QStringLiteral("The recordset is read-only."));
    bool ok = true;
    if (editMode_ == EditMode::Adding)
        ok = insertPending();
    else if (editMode_ == EditMode::Editing)
        ok = updateCurrent();
    if (ok)
        editMode_ = EditMode::None;
    return ok;
}

QStringList Recordset::writableOrigins() const
{
    QStringList origins;
    for (const RecordsetColumn& c : columns_)
        if (c.writable && !origins.contains(c.origin, Qt::CaseInsensitive))
            origins << c.origin;
    return origins;
}

// Runs an INSERT, UPDATE or DELETE ending in "RETURNING rowid": the rowid of
// the row it touched, nullopt when it touched none or failed (error_ says which).
std::optional<qint64> Recordset::runRowStatement(const QString& sql, const std::vector<StoredValue>& values)
{
    StatementCache::Compiled compiled = connection_->prepare(sql);
    if (compiled.resultCode != SQLITE_OK || !compiled.statement) {
        error_ = connection_->engineError(Source);
        return std::nullopt;
    }
    const StatementHandle statement = std::move(compiled.statement);
    sqlite3_stmt* raw = statement.get();
    for (std::size_t i = 0; i < values.size(); ++i)
        StoredValues::bind(raw, int(i) + 1, values[i]);
    std::optional<qint64> rowid;
    const int rc = connection_->runSteps(raw, [&] {
        int last;
        while ((last = sqlite3_step(raw)) == SQLITE_ROW)
            rowid = sqlite3_column_int64(raw, 0);
        return last;
    });
    if (rc != SQLITE_DONE) {
        error_ = connection_->engineError(Source);
        return std::nullopt;
    }
    if (!rowid)
        fail(StoreErrors::RowChanged,
             QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
    return rowid;
}

// The WHERE clause that finds the row as it was read: by key where the
// recordset holds the whole key, and every read column unchanged since
// (compared exactly, letter case included). Without a key the first row
// that matches every read column is taken: such rows cannot be told apart.
QString Recordset::rowLocator(const RecordsetRow& row, std::vector<StoredValue>& out) const
{
    std::vector<StoredValue> values;
    QStringList key;
    if (const TableDefinition* table = Schema::table(baseTable_))
        key = table->key;
    QStringList keyConditions;
    QStringList checks;
    QStringList seen;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const RecordsetColumn& c = columns_[i];
        if (!c.writable || seen.contains(c.origin, Qt::CaseInsensitive))
            continue;
        seen << c.origin;
        checks << quotedIdentifier(c.origin) + QStringLiteral(" COLLATE BINARY IS ?");
        values.push_back(row.values[i]);
    }
    std::vector<StoredValue> keyValues;
    for (const QString& k : key) {
        const auto it = std::find_if(columns_.begin(), columns_.end(), [&](const RecordsetColumn& c) {
            return c.writable && c.origin.compare(k, Qt::CaseInsensitive) == 0;
        });
        if (it == columns_.end()) {
            keyConditions.clear();
            keyValues.clear();
            break;
        }
        keyConditions << quotedIdentifier(k) + QStringLiteral(" = ?");
        keyValues.push_back(row.values[std::size_t(it - columns_.begin())]);
    }
    if (!keyConditions.isEmpty()) {
        out.insert(out.end(), keyValues.begin(), keyValues.end());
        out.insert(out.end(), values.begin(), values.end());
        return (keyConditions + checks).join(QStringLiteral(" AND "));
    }
    out.insert(out.end(), values.begin(), values.end());
    return QStringLiteral("rowid = (SELECT rowid FROM ") + quotedIdentifier(baseTable_) + QStringLiteral(" WHERE ")
        + checks.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT 1)");
}

bool Recordset::insertPending()
{
    QStringList names;
    QStringList marks;
    std::vector<StoredValue> values;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const auto& change = newRow_->changeAt(i);
        if (!change || names.contains(columns_[i].origin, Qt::CaseInsensitive))
            continue;
        names << quotedIdentifier(columns_[i].origin);
        marks << QStringLiteral("?");
        values.push_back(*change);
    }
    const QString target = QStringLiteral("INSERT INTO ") + quotedIdentifier(baseTable_);
    const QString sql = names.isEmpty()
        ? target + QStringLiteral(" DEFAULT VALUES RETURNING rowid")
        : target + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
            + marks.join(QStringLiteral(", ")) + QStringLiteral(") RETURNING rowid");
    const auto rowid = runRowStatement(sql, values);
    if (!rowid)
        return false;
    RecordsetRow row = std::move(*newRow_);
    newRow_.reset();
    refreshRow(row, *rowid);
    rows_.push_back(std::move(row));
    position_ = int(rows_.size()) - 1;
    return true;
}

bool Recordset::updateCurrent()
{
    RecordsetRow& row = rows_[position_];
    if (!row.changed())
        return true;
    QStringList assignments;
    std::vector<StoredValue> values;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const QString assignment = quotedIdentifier(columns_[i].origin) + QStringLiteral(" = ?");
        if (!row.changeAt(i) || assignments.contains(assignment, Qt::CaseInsensitive))
            continue;
        assignments << assignment;
        values.push_back(*row.changeAt(i));
    }
    const QString where = rowLocator(row, values);
    const QString sql = QStringLiteral("UPDATE ") + quotedIdentifier(baseTable_) + QStringLiteral(" SET ")
        + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where + QStringLiteral(" RETURNING rowid");
    const auto rowid = runRowStatement(sql, values);
    if (!rowid)
        return false;
    refreshRow(row, *rowid);
    return true;
}

bool Recordset::deleteCurrent()
{
    if (!checkWritable())
        return false;
    if (editMode_ == EditMode::Adding)
        return fail(StoreErrors::NotAllowedInContext, QStringLiteral("A row being added cannot be deleted; cancel it."));
    if (!currentRowReadable())
        return false;
    RecordsetRow& row = rows_[position_];
    row.clearChanges();
    editMode_ = EditMode::None;
    std::vector<StoredValue> values;
    const QString sql = QStringLiteral("DELETE FROM ") + quotedIdentifier(baseTable_) + QStringLiteral(" WHERE ")
        + rowLocator(row, values) + QStringLiteral(" RETURNING rowid");
    if (!runRowStatement(sql, values))
        return false;
    row.deleted = true;
    ++deletedRows_;
    return true;
}

// Reads the row back after a write, so that defaults, the new autonumber and
// the exact stored forms are what the next optimistic check compares with.
bool Recordset::refreshRow(RecordsetRow& row, qint64 rowid)
{
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (row.changeAt(i))
            row.values[i] = *row.changeAt(i);
    row.clearChanges();
    const QStringList origins = writableOrigins();
    QStringList selected;
    for (const QString& o : origins)
        selected << quotedIdentifier(o);
    const QString sql = QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + quotedIdentifier(baseTable_) + QStringLiteral(" WHERE rowid = ?");
    StatementCache::Compiled compiled = connection_->prepare(sql);
    if (compiled.resultCode != SQLITE_OK || !compiled.statement)
        return false;
    const StatementHandle statement = std::move(compiled.statement);
    sqlite3_stmt* raw = statement.get();
    sqlite3_bind_int64(raw, 1, rowid);
    if (sqlite3_step(raw) != SQLITE_ROW)
        return false;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].writable)
            continue;
        for (int at = 0; at < origins.size(); ++at)
            if (origins[at].compare(columns_[i].origin, Qt::CaseInsensitive) == 0)
                row.values[i] = StoredValues::read(raw, at);
    }
    return true;
}

} // namespace ov
