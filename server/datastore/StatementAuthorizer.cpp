#include "server/datastore/StatementAuthorizer.h"

#include "server/datastore/ProgramFolderFile.h"

#include <sqlite3.h>

namespace ov {

namespace {

// The pragmas that set where the engine writes its temporary files.
bool movesTemporaryFiles(const char* pragma, const char* value)
{
    const QString name = QString::fromUtf8(pragma ? pragma : "");
    return value != nullptr
           && (name.compare(u"temp_store_directory", Qt::CaseInsensitive) == 0
               || name.compare(u"data_store_directory", Qt::CaseInsensitive) == 0);
}

} // namespace

void StatementAuthorizer::install(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_set_authorizer(db, &StatementAuthorizer::decide, this);
}

bool StatementAuthorizer::mayAttach(const QString& name)
{
    // A temporary database (plain VACUUM attaches one) is no file by name.
    if (name.isEmpty() || name == u":memory:")
        return true;
    // The engine reads such a name as a URI, which may name any file.
    if (name.startsWith(u"file:", Qt::CaseInsensitive))
        return false;
    return ProgramFolderFile::holds(name);
}

int StatementAuthorizer::decide(void* self, int action, const char* first, const char* second, const char*,
                                const char*)
{
    switch (action) {
    case SQLITE_ATTACH:
        return mayAttach(QString::fromUtf8(first ? first : "")) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_PRAGMA:
        return movesTemporaryFiles(first, second) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_READ:
        if (auto* reads = static_cast<StatementAuthorizer*>(self)->reads_; reads && first && second)
            reads->push_back({QString::fromUtf8(first), QString::fromUtf8(second)});
        return SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

std::vector<ReadColumn> StatementAuthorizer::columnsRead(sqlite3* db, const QByteArray& sql)
{
    std::vector<ReadColumn> reads;
    reads_ = &reads;
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr);
    sqlite3_finalize(statement);
    reads_ = nullptr;
    if (rc != SQLITE_OK)
        reads.clear();
    return reads;
}

} // namespace ov
