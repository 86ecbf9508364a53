#include "server/datastore/DatabaseFile.h"

#include "server/datastore/DatabaseFileMode.h"
#include "server/datastore/Recordset.h"
#include "server/datastore/Schema.h"
#include "server/datastore/StatusFieldDefaults.h"
#include "server/datastore/Transaction.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace ov {

namespace {

const QString Source = QStringLiteral("Orvane.Database");

QStringList existingObjects(Connection& connection)
{
    QStringList names;
    auto rs = connection.execute(QStringLiteral("SELECT name FROM sqlite_schema WHERE type IN ('table', 'view')"));
    for (; !rs->eof(); rs->moveNext())
        names << rs->value(0).asString().toLower();
    return names;
}

} // namespace

QStringList DatabaseFile::missingObjects(Connection& connection)
{
    return missingFrom(existingObjects(connection));
}

QStringList DatabaseFile::missingFrom(const QStringList& existing)
{
    QStringList missing;
    for (const TableDefinition& t : Schema::tables())
        if (!existing.contains(t.name.toLower()))
            missing << t.name;
    for (const ViewDefinition& v : Schema::views())
        if (!existing.contains(v.name.toLower()))
            missing << v.name;
    return missing;
}

// A new database also gets its status columns, so that a console shows them
// before any page has written them.
StoreResult<void> DatabaseFile::createSchema(Connection& connection)
{
    Transaction transaction(connection);
    for (const QString& statement : Schema::createStatements() + StatusFieldDefaults::insertStatements())
        if (!connection.executeScript(statement))
            return storeFailure(connection.lastError());
    if (!transaction.commit())
        return storeFailure(connection.lastError());
    return {};
}

StoreResult<void> DatabaseFile::openOrCreate(Connection& connection, const QString& file)
{
    const bool exists = QFileInfo::exists(file);
    if (!exists && !DatabaseFileMode::createRestricted(file))
        return storeFailure({SQLITE_CANTOPEN, Source,
                             QStringLiteral("The database %1 cannot be created: %2")
                                 .arg(file, QString::fromLocal8Bit(std::strerror(errno)))});
    if (!(exists ? connection.open(file) : connection.create(file))) {
        StoreError error = connection.lastError();
        error.description = QStringLiteral("The database %1 cannot be opened: %2").arg(file, error.description);
        return storeFailure(error);
    }
    if (existingObjects(connection).isEmpty()) {
        StoreResult<void> created = createSchema(connection);
        if (!created)
            connection.close();
        return created;
    }
    const QStringList missing = missingObjects(connection);
    if (!missing.isEmpty()) {
        connection.close();
        return storeFailure({StoreErrors::NotADatabase, Source,
                             QStringLiteral("The database %1 is not the server's database: it lacks %2.")
                                 .arg(file, missing.join(QStringLiteral(", ")))});
    }
    return {};
}

} // namespace ov
