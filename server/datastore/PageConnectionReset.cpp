#include "server/datastore/PageConnectionReset.h"

#include "server/datastore/Connection.h"
#include "server/datastore/QuotedIdentifier.h"

#include <QStringList>

#include <sqlite3.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// Every setting of a connection that a statement can read and change; a page
// changes none of them (StatementAuthorizer), the layer a few.
constexpr const char* SettingsRead = "PRAGMA journal_mode; PRAGMA synchronous; PRAGMA foreign_keys; "
                                     "PRAGMA temp_store; PRAGMA query_only; PRAGMA cache_size; "
                                     "PRAGMA locking_mode";

int appendRow(void* out, int columns, char** values, char**)
{
    auto* text = static_cast<QStringList*>(out);
    for (int i = 0; i < columns; ++i)
        text->append(QString::fromUtf8(values[i] ? values[i] : "NULL"));
    return SQLITE_OK;
}

// The rows of a statement, each column a text; nothing when it fails.
bool rowsOf(sqlite3* db, const char* sql, QStringList& out)
{
    return sqlite3_exec(db, sql, &appendRow, &out, nullptr) == SQLITE_OK;
}

bool statementUnderWay(sqlite3* db)
{
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr); statement;
         statement = sqlite3_next_stmt(db, statement)) {
        if (sqlite3_stmt_busy(statement))
            return true;
    }
    return false;
}

bool run(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The files the page attached, by the names it gave them.
bool detachAll(sqlite3* db)
{
    QStringList list; // seq, name, file per database
    if (!rowsOf(db, "PRAGMA database_list", list))
        return false;
    for (qsizetype at = 1; at < list.size(); at += 3) {
        const QString& name = list.at(at);
        if (name != u"main" && name != u"temp" && !run(db, u"DETACH DATABASE "_s + quotedIdentifier(name)))
            return false;
    }
    return true;
}

// The temporary schema emptied: triggers and views before the tables they
// may name; a table's indexes go with it.
bool dropTemporaries(sqlite3* db)
{
    QStringList objects; // type, name per object
    if (!rowsOf(db,
                "SELECT type, name FROM temp.sqlite_schema WHERE type IN ('trigger', 'view', 'table') "
                "ORDER BY CASE type WHEN 'trigger' THEN 0 WHEN 'view' THEN 1 ELSE 2 END",
                objects))
        return false;
    for (qsizetype at = 0; at + 1 < objects.size(); at += 2) {
        const QString drop = u"DROP "_s + objects.at(at).toUpper() + u" IF EXISTS temp."_s;
        if (!run(db, drop + quotedIdentifier(objects.at(at + 1))))
            return false;
    }
    QStringList left;
    return rowsOf(db, "SELECT count(*) FROM temp.sqlite_schema", left) && left == QStringList{u"0"_s};
}

} // namespace

QString PageConnectionReset::settingsOf(Connection& connection)
{
    sqlite3* db = connection.handle();
    QStringList values;
    if (!db || !rowsOf(db, SettingsRead, values))
        return {};
    return values.join(u'|');
}

bool PageConnectionReset::forNextPage(Connection& connection, const QString& settings)
{
    // The layer's own statement: a page's may not end a transaction.
    if (connection.inTransaction() && !connection.executeScript(u"ROLLBACK"_s))
        return false;
    sqlite3* db = connection.handle();
    if (!db || settings.isEmpty() || connection.inTransaction() || connection.transactionDepth() != 0
        || statementUnderWay(db))
        return false;
    if (!detachAll(db) || !dropTemporaries(db) || settingsOf(connection) != settings)
        return false;
    sqlite3_set_last_insert_rowid(db, 0);
    connection.setError({});
    sqlite3_db_release_memory(db);
    return true;
}

} // namespace ov
