#pragma once

#include "common/automation/MemberTable.h"
#include "server/datastore/Recordset.h"

namespace ov {

// One field of a recordset's current row, for late-bound callers
// (rs.Fields("bID").Value). It follows the recordset as it moves.
class Field : public Dispatchable<Field>, public RowCursorPart {
public:
    Field(RecordsetPtr recordset, int index) : recordset_(std::move(recordset)), index_(index) {}

    QString name() const { return recordset_->fieldName(index_); }
    Variant value() { return recordset_->value(index_); }
    bool setValue(const Variant& value) { return recordset_->setValue(index_, value); }
    const RecordsetPtr& recordset() const { return recordset_; }

    DispatchPtr cursorObject() override { return recordset_; }
    int cursorColumn() const override { return index_; }
    RowCursor::Role cursorRole(const QString& member) const override;

    static const MemberTable<Field>& members();

private:
    RecordsetPtr recordset_;
    int index_;
};

// The fields of a recordset by name (any case) or position from 0.
class Fields : public Dispatchable<Fields>, public RowCursorPart {
public:
    explicit Fields(RecordsetPtr recordset) : recordset_(std::move(recordset)) {}

    // Null when there is no such field.
    std::shared_ptr<Field> item(const Variant& nameOrIndex) const;
    int count() const { return recordset_->fieldCount(); }
    const RecordsetPtr& recordset() const { return recordset_; }

    DispatchPtr cursorObject() override { return recordset_; }
    RowCursor::Role cursorRole(const QString& member) const override;

    static const MemberTable<Fields>& members();

private:
    RecordsetPtr recordset_;
};

} // namespace ov
