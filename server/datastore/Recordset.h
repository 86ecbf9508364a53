#pragma once

// The rows of a reader, held in memory: the cursor moves over the fetched rows,
// each row is found again by its key, and changes are checked optimistically.
//
//   auto rs = db.CreateRecordset(cmd);           // open when the statement compiled
//   for (; !rs->eof(); rs->moveNext())
//       total += rs->value("bAmount").asCurrency();
//
//   rs->addNew();                                  // add a row; the table is not loaded
//   rs->setValue("bCustomer", "ann");
//   if (rs->update()) id = rs->value("bID");       // the new autonumber, at once
//
// Rows are fetched on the first read that needs them. The first row is then
// current; EOF and BOF are both true when there is none. Fields are found by
// name without regard to case and read as the Variant kind of their column
// (Null for NULL). Setting a field of the current row starts an edit; update()
// writes it at once to the base table of the columns, found by its key (all
// read columns where the table has none), and fails with RowChanged when
// another connection changed or deleted the row since it was read: the row
// then keeps the other writer's values and this recordset stays in its edit
// until update() is tried again or cancelUpdate(). Moving off an edited row,
// or addNew() during one, updates first, so no edit is lost silently. Changes through a stored
// query go to its base table; its computed columns cannot be set.
//
// A statement that changes data (an INSERT, UPDATE or DELETE, also run through
// Connection::execute) runs at the open, and its failure fails the open.
//
// A recordset whose statement failed is not open: here it reads as empty (EOF
// and BOF true, no fields, RecordCount 0) and every change fails, so that the
// server's own readers stay safe to use. Operations never throw; they return
// false and leave lastError(). Late-bound callers are told instead: its EOF,
// BOF, RecordCount, fields and moves fail with the statement's own failure
// (statementError()), so a failed statement never reads as done. One whose
// rows failed to fetch (at the first row or a later one) holds none; every
// read of it leaves the engine's error, and its late-bound reads fail with it.

#include "common/automation/MemberTable.h"
#include "common/automation/RowCursorPart.h"
#include "server/datastore/ColumnKind.h"
#include "server/datastore/Command.h"
#include "server/datastore/Connection.h"
#include "server/datastore/FieldIndex.h"
#include "server/datastore/StoreError.h"
#include "server/datastore/StoredValue.h"

#include <QHash>
#include <QStringList>

#include <QString>

#include <deque>
#include <memory>
#include <memory_resource>
#include <optional>
#include <vector>

namespace ov {

class CountedResource;
class Field;
class Fields;
class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;

namespace store_detail {
struct RecordsetColumn;
struct RecordsetRow;
} // namespace store_detail

class Recordset : public Dispatchable<Recordset>, public RowCursor, public RowCursorPart {
public:
    enum class EditMode { None, Editing, Adding };

    static RecordsetPtr create();
    ~Recordset();

    // Opens on the command's statement with its parameter values. The command
    // is copied in its present state; later changes to it do not reach here.
    bool open(const CommandPtr& command);
    // A recordset that only reads (the rows of Connection::execute).
    bool openReadOnly(const CommandPtr& command);
    void close();
    bool isOpen() const { return open_; }
    bool isReadOnly() const { return readOnly_; }

    bool eof();
    bool bof();
    int recordCount();
    bool moveFirst();
    bool moveNext();
    bool movePrevious();
    bool moveLast();

    int fieldCount() const;
    QString fieldName(int index) const;
    bool hasField(const QString& name) const;
    // The current row's value; Empty (with lastError) when there is no such
    // field or no current row, or the stored value does not fit its kind.
    Variant value(const QString& field);
    Variant value(int index);
    bool setValue(const QString& field, const Variant& value);
    bool setValue(int index, const Variant& value);

    bool addNew();
    bool update();
    bool cancelUpdate();
    // Removes the current row from its table at once. It stays current, but
    // unreadable, until the next move.
    bool deleteCurrent();
    EditMode editMode() const { return editMode_; }

    const Failure& lastError() const { return error_; }

    // Its fields for late-bound callers: one Fields and one Field per
    // position, handed out again for as long as a caller holds them, so that
    // a page reading a field at every row makes nothing new.
    std::shared_ptr<Fields> fieldsObject();
    // Null for a position it has no field at.
    std::shared_ptr<Field> fieldObject(int index);
    // Whether fetching the rows failed: EOF, BOF and RecordCount then read as
    // empty here, and late-bound callers get the failure instead.
    bool fetchFailed() const { return fetchError_.isSet(); }
    // Whether its statement failed at the open (it is then not open), and why.
    bool statementFailed() const { return statementError_.isSet(); }
    const Failure& statementError() const { return statementError_; }

    // Read ahead by script engines: the rows from the current one while
    // nothing is being edited, and a move back to one of them.
    std::optional<Rows> rowsAhead(int count) override;
    void moveToRow(int position) override;
    DispatchPtr cursorObject() override;
    RowCursor::Role cursorRole(const QString& member) const override;

    static const MemberTable<Recordset>& members();

private:
    Recordset();
    bool openWith(const CommandPtr& command, bool readOnly);
    bool runIfWriting();
    void kindComputedColumns(const QString& sql);
    bool ensureLoaded();
    std::pmr::memory_resource* cellStore();
    void countRows(std::size_t outside);
    void uncountRows();
    bool requireOpen(const char* operation);
    bool fail(int code, const QString& description);
public:
    // The position of a field by name (any case), -1 when there is none.
    int fieldIndex(const QString& name) const;

private:
    int liveCount() const;
    bool hasCurrentRow() const;
    bool currentRowReadable();
    bool settlePendingEdit();
    bool moveTo(int position);
    int nextLive(int from, int step) const;
    Variant readField(int index);

    bool insertPending();
    bool updateCurrent();
    bool refreshRow(store_detail::RecordsetRow& row, qint64 rowid);
    bool checkWritable();
    bool onUnloadedAddedRow() const;
    void mergeAddedRows(std::deque<store_detail::RecordsetRow> loaded);
    QStringList writableOrigins() const;
    std::optional<qint64> runRowStatement(const QString& sql, const std::vector<StoredValue>& values);
    QString rowLocator(const store_detail::RecordsetRow& row, std::vector<StoredValue>& values) const;

    ConnectionPtr connection_;
    std::uint64_t openedIn_ = 0; // the connection's opening the pending statement belongs to
    StatementHandle pending_;     // compiled and bound, not yet stepped
    std::vector<store_detail::RecordsetColumn> columns_;
    // Before the rows: their cells live in it, and it takes its blocks
    // through the counted memory (when there is one), which outlives it.
    std::shared_ptr<CountedResource> counted_;
    std::size_t countedOutside_ = 0; // what the rows hold outside the store, counted in counted_
    std::unique_ptr<std::pmr::memory_resource> cellStore_;
    // A deque, so that a month of rows grows in small blocks with no copy of
    // those fetched before (and no memory touched twice).
    std::deque<store_detail::RecordsetRow> rows_;
    // How many of rows_ are deleted: EOF and BOF are asked at every step of a
    // loop over the rows, and must not walk them each time.
    int deletedRows_ = 0;
    std::unique_ptr<store_detail::RecordsetRow> newRow_; // the row being added
    FieldIndex fieldIndexes_;
    QString baseTable_; // the one table the columns come from; empty when none or several
    bool open_ = false;
    bool readOnly_ = false;
    bool loaded_ = false;
    int position_ = 0;
    int positionBeforeAdd_ = 0;
    EditMode editMode_ = EditMode::None;
    Failure error_;
    Failure fetchError_; // why fetching the rows failed, kept for every later read
    Failure statementError_; // why the statement failed at the open, until the next open or close
    std::weak_ptr<Fields> fieldsObject_;
    std::vector<std::weak_ptr<Field>> fieldObjects_;
};

} // namespace ov
