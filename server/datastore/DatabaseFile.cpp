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
Expected<void> DatabaseFile::createSchema(Connection& connection)
{
    Transaction transaction(connection);
    for (const QString& statement : Schema::createStatements() + StatusFieldDefaults::insertStatements())
        if (!connection.executeScript(statement))
            return Unexpected(connection.lastError());
    if (!transaction.commit())
        return Unexpected(connection.lastError());
    return {};
}

Expected<void> DatabaseFile::openOrCreate(Connection& connection, const QString& file)
{
    const bool exists = QFileInfo::exists(file);
    if (!exists && !DatabaseFileMode::createRestricted(file))
        return Unexpected(Failure{SQLITE_CANTOPEN, Source,
                             QStringLiteral("The database %1 cannot be created: %2")
                                 .arg(file, QString::fromLocal8Bit(std::strerror(errno)))});
    if (!(exists ? connection.open(file) : connection.create(file))) {
        Failure error = connection.lastError();
        error.description = QStringLiteral("The database %1 cannot be opened: %2").arg(file, error.description);
        return Unexpected(error);
    }
    if (existingObjects(connection).isEmpty()) {
        Expected<void> created = createSchema(connection);
        if (!created)
            connection.close();
        return created;
    }
    const QStringList missing = missingObjects(connection);
    if (!missing.isEmpty()) {
        connection.close();
        return Unexpected(Failure{StoreErrors::NotADatabase, Source,
                             QStringLiteral("The database %1 is not the server's database: it lacks %2.")
                                 .arg(file, missing.join(QStringLiteral(", ")))});
    }
    return {};
}

} // namespace ov
