#pragma once

// A statement with named, typed parameters on a connection.
//
// Parameters stand in the text as :name (SQLite's named-parameter form) and are
// matched without regard to case: a value given for "pId" fills :pID. A name
// that occurs several times is one parameter. Every parameter must be given a
// value before the command runs; one left without fails the statement
// (error MissingParameterValue) instead of running with NULL. Row limits are
// parameters too (LIMIT :pTop): no value is ever written into the text.
//
//   auto cmd = Command::create(cnn, "UPDATE Billing SET bOpen = 0 WHERE bID = :pID");
//   cmd->setParameter("pID", ParameterType::Long, billId);
//   cmd->execute();                                  // a writer
//
//   auto reader = Command::create(cnn, "SELECT bdBill, SUM(bdAmount) AS SumAmount "
//                                      "FROM BillingDetails WHERE bdBill = :pBill GROUP BY bdBill");
//   reader->setParameter("pBill", ParameterType::Long, billId);
//   reader->declareColumn("SumAmount", ColumnKind::Currency);
//   auto rs = Recordset::create(); rs->open(reader);  // or OVdb::CreateRecordset
//
// The binding type decides how a value is stored: Currency as ten-thousandths
// (a double rounds half to even), Date as "YYYY-MM-DD HH:MM:SS", Boolean as
// -1/0. A value that goes into a currency column must be bound as Currency,
// whatever type the caller passed it in. Null binds NULL whatever the type.
// A value the type cannot take leaves the parameter without one, and the run
// fails with that refusal (Overflow for a number out of the type's range).
//
// Result columns read their kind from the schema when they come straight from
// a table or stored query. Computed result columns (sums, counts, maxima) take
// the kind given with declareColumn; otherwise the stored value decides
// (whole numbers as Long, else Double; text as String).

#include "common/automation/MemberTable.h"
#include "server/datastore/ColumnKind.h"
#include "server/datastore/Connection.h"
#include "server/datastore/StatementCache.h"
#include "server/datastore/StoreError.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

struct sqlite3_stmt;

namespace ov {

class Command;
using CommandPtr = std::shared_ptr<Command>;

// The types in which statement parameters are bound.
enum class ParameterType {
    Text,
    Long,     // 32-bit
    Integer,  // 16-bit
    Double,
    Currency,
    Date,
    Boolean,  // stored -1 / 0
    Variant,  // bound as the value's own kind
};

struct Parameter {
    QString name;
    ParameterType type;
    Variant value;
};

class Command : public Dispatchable<Command> {
public:
    static CommandPtr create(ConnectionPtr connection = nullptr, const QString& text = {});

    const QString& text() const { return text_; }
    void setText(const QString& text);
    const ConnectionPtr& connection() const { return connection_; }
    void setConnection(ConnectionPtr connection);

    // The parameter names of the text in their first spelling; empty when
    // the text does not compile (lastError says why).
    QStringList parameterNames();
    // False when the text has no parameter of that name or the value cannot
    // take the type (TypeMismatch, Overflow); the parameter then has no value,
    // and running the command fails with that refusal.
    bool setParameter(const QString& name, ParameterType type, const Variant& value);
    bool setParameters(std::initializer_list<Parameter> parameters);
    bool setParameters(std::span<const Parameter> parameters);
    // The value given to a parameter, Empty when none.
    Variant parameterValue(const QString& name) const;

    // The kind of a computed result column, by its name (any case).
    void declareColumn(const QString& column, ColumnKind kind);
    std::optional<ColumnKind> declaredColumnKind(const QString& column) const;

    // Runs the statement once, as a writer. Nothing tells how many rows changed.
    bool execute();

    // For Recordset: the statement compiled on the connection (or taken from
    // its cache) with every parameter bound; null on failure, with lastError set.
    StatementHandle prepareBound();

    const Failure& lastError() const { return error_; }

    static const MemberTable<Command>& members();

private:
    Command() = default;
    StatementHandle compile();
    bool fail(int code, const QString& description);
    static Failure refusal(const QString& name, ParameterType type, const Variant& value);
    // The parameter's lower-case name, as the statement holds it where it has it.
    QString lowerNameOf(const QString& name) const;
    // A parameter's name as the text spells it.
    QString spelling(const QString& lowerName) const;

    ConnectionPtr connection_;
    QString text_;
    StatementParametersPtr parameters_;        // of the last compile
    StatementHandle compiled_;                 // compiled for the names, not yet run
    bool namesKnown_ = false;
    QHash<QString, Variant> values_;           // by lower-case name, already converted
    QHash<QString, Failure> refusals_;         // by lower-case name: the last value it could not take
    QHash<QString, ColumnKind> declaredKinds_; // by lower-case column name
    Failure error_;
};

} // namespace ov
