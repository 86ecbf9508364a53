/*
 * Reads and changes rows of sqlite_sequence, the table in which SQLite keeps the last key of each
 * AUTOINCREMENT table. Each call runs one statement through a new Command with the names bound as
 * parameters, and a failure comes back as the error's description. To change a counter that
 * exists, call forget before setLastIssued, as the latter only inserts.
 */
#include "server/datastore/AutoIncrementCounters.h"

#include "common/automation/Conversions.h"
#include "server/datastore/Command.h"
#include "server/datastore/Recordset.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;
using Step = AutoIncrementCounters::Step;

Unexpected<QString> failure(const QString& description)
{
    return Unexpected<QString>(description);
}

Expected<Variant, QString> singleValue(const ConnectionPtr& connection, const QString& sql,
                                       std::initializer_list<Parameter> parameters)
{
    auto command = Command::create(connection, sql);
    if (!command->setParameters(parameters))
        return failure(command->lastError().description);
    auto rows = Recordset::create();
    if (!rows->openReadOnly(command))
        return failure(rows->lastError().description);
    // No row is a result and not a failure: it gives an Empty Variant, which lastIssued passes on
    // for a table without a counter.
    return rows->eof() ? Variant() : rows->value(0);
}

Step run(const ConnectionPtr& connection, const QString& sql, std::initializer_list<Parameter> parameters)
{
    auto command = Command::create(connection, sql);
    if (!command->setParameters(parameters) || !command->execute())
        return failure(command->lastError().description);
    return {};
}

} // namespace

Expected<Variant, QString> AutoIncrementCounters::lastIssued(const ConnectionPtr& connection, const QString& table)
{
    return singleValue(connection, u"SELECT seq FROM sqlite_sequence WHERE name = :pTable"_s,
                       {{u"pTable"_s, ParameterType::Text, table}});
}

Expected<bool, QString> AutoIncrementCounters::isCounter(const ConnectionPtr& connection, const QString& table,
                                                         const QString& column)
{
    // pk is the column's place in the primary key, counted from 1, and 0 outside it. Column names
    // are unique within a table, so the count is 0 or 1.
    const auto primaryKeys = singleValue(
        connection,
        u"SELECT COUNT(*) FROM pragma_table_info(:pTable) WHERE name = :pColumn COLLATE NOCASE AND pk = 1"_s,
        {{u"pTable"_s, ParameterType::Text, table}, {u"pColumn"_s, ParameterType::Text, column}});
    if (!primaryKeys)
        return failure(primaryKeys.error());
    return toLong(*primaryKeys).value_or(0) == 1;
}

Step AutoIncrementCounters::forget(const ConnectionPtr& connection, const QString& table)
{
    // Deleting nothing also succeeds, so a table without a counter is no failure here.
    return run(connection, u"DELETE FROM sqlite_sequence WHERE name = :pTable"_s,
               {{u"pTable"_s, ParameterType::Text, table}});
}

Step AutoIncrementCounters::setLastIssued(const ConnectionPtr& connection, const QString& table,
                                          std::int32_t lastIssued)
{
    // With lastIssued 41 the next key is 42, unless the table already holds a higher one.
    return run(connection, u"INSERT INTO sqlite_sequence (name, seq) VALUES (:pTable, :pSeq)"_s,
               {{u"pTable"_s, ParameterType::Text, table}, {u"pSeq"_s, ParameterType::Long, lastIssued}});
}

} // namespace ov
