#pragma once

#include "server/datastore/Connection.h"

#include <QString>
#include <QStringList>

namespace ov {

// Opening the server's database file at start-up.
class DatabaseFile {
public:
    // Opens `file` on `connection`. A missing file is created for owner and
    // group only; it, or a database without any table (left by a first start
    // that did not finish), is given the schema and the default status columns
    // in one transaction. A file that is not a database, or a database that
    // lacks tables of the schema, fails with a clear error and is left as it is;
    // so do a file the server cannot write, and a missing file whose log or
    // journal is still there (nothing is created beside them), and a file
    // beside a log that the server noted as another file's (WriteAheadLogOwner).
    static Expected<void> openOrCreate(Connection& connection, const QString& file);

    // The schema's tables and stored queries that the open database lacks.
    static QStringList missingObjects(Connection& connection);
    // The same against the lower-case names of the tables and views a file holds.
    static QStringList missingFrom(const QStringList& existing);

private:
    static Expected<void> createSchema(Connection& connection);
};

} // namespace ov
