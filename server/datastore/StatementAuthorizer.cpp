#include "server/datastore/StatementAuthorizer.h"

#include "server/datastore/ProgramFolderFile.h"
#include "server/datastore/StatementRefusal.h"

#include <QSet>

#include <sqlite3.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// The pragmas that set where the engine writes its temporary files.
bool movesTemporaryFiles(const char* pragma, const char* value)
{
    const QString name = QString::fromUtf8(pragma ? pragma : "");
    return value != nullptr
           && (name.compare(u"temp_store_directory", Qt::CaseInsensitive) == 0
               || name.compare(u"data_store_directory", Qt::CaseInsensitive) == 0);
}

// The pragmas a page may run with an argument: each only reads what it names.
const QSet<QString>& pragmasReadingWhatTheyName()
{
    static const QSet<QString> names = {
        u"table_info"_s, u"table_xinfo"_s, u"table_list"_s, u"index_list"_s, u"index_info"_s,
        u"index_xinfo"_s, u"foreign_key_list"_s, u"foreign_key_check"_s, u"integrity_check"_s,
        u"quick_check"_s,
    };
    return names;
}

// The pragmas a page may run without a value: each only reads. A setting read
// this way (journal_mode, locking_mode) is never set by a page.
const QSet<QString>& pragmasThatRead()
{
    static const QSet<QString> names = {
        u"database_list"_s, u"collation_list"_s, u"function_list"_s, u"module_list"_s, u"pragma_list"_s,
        u"compile_options"_s, u"data_version"_s, u"freelist_count"_s, u"page_count"_s, u"page_size"_s,
        u"schema_version"_s, u"user_version"_s, u"application_id"_s, u"encoding"_s, u"journal_mode"_s,
        u"locking_mode"_s, u"query_only"_s, u"foreign_keys"_s, u"synchronous"_s, u"busy_timeout"_s,
        u"cache_size"_s, u"max_page_count"_s, u"temp_store"_s, u"auto_vacuum"_s,
    };
    return names;
}

// The transaction statement as the engine names it: a savepoint's statements
// by what they do (BEGIN, RELEASE, ROLLBACK).
QString transactionWord(int action, const char* operation)
{
    const QString word = QString::fromUtf8(operation ? operation : "");
    if (action != SQLITE_SAVEPOINT)
        return word;
    if (word == u"BEGIN")
        return u"SAVEPOINT"_s;
    return word == u"ROLLBACK" ? u"ROLLBACK TO"_s : word;
}

} // namespace

void StatementAuthorizer::install(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_set_authorizer(db, &StatementAuthorizer::decide, this);
}

int StatementAuthorizer::decideAttach(const char* name)
{
    const QString word = statementWord(u"ATTACH"_s);
    const QString attaching = word == u"VACUUM" ? word : u"ATTACH"_s;
    // VACUUM INTO is refused on a page's connection as VACUUM is, whatever
    // file it names: no file would ever let it run there.
    if (attaching == u"VACUUM" && confined_ && !trusted_)
        return refuse(StatementRefusal::vacuum());
    // The engine hands no name for an expression, a parameter or a
    // subquery: what it would open cannot be checked.
    if (name == nullptr)
        return refuse(StatementRefusal::attach(attaching, name, ProgramFolderFile::Place::Missing));
    const QString file = QString::fromUtf8(name);
    // A temporary database (plain VACUUM attaches one) is no file by name.
    if (file.isEmpty() || file == u":memory:")
        return SQLITE_OK;
    // The engine reads such a name as a URI, which may name any file.
    const ProgramFolderFile::Place place = file.startsWith(u"file:", Qt::CaseInsensitive)
                                               ? ProgramFolderFile::Place::Outside
                                               : ProgramFolderFile::of(file);
    if (place == ProgramFolderFile::Place::Inside)
        return SQLITE_OK;
    return refuse(StatementRefusal::attach(attaching, name, place));
}

QString StatementAuthorizer::statementWord(const QString& engineWord) const
{
    const QString word = StatementRefusal::firstWord(statement_);
    return word.isEmpty() ? engineWord : word;
}

bool StatementAuthorizer::pagePragmaAllowed(const QString& pragma, const char* value)
{
    const QString name = pragma.toLower();
    if (pragmasReadingWhatTheyName().contains(name))
        return true;
    return value == nullptr && pragmasThatRead().contains(name);
}

int StatementAuthorizer::refuse(const Failure& why)
{
    refusal_ = why;
    return SQLITE_DENY;
}

int StatementAuthorizer::decide(void* self, int action, const char* first, const char* second, const char*,
                                const char*)
{
    return static_cast<StatementAuthorizer*>(self)->decide(action, first, second);
}

int StatementAuthorizer::decide(int action, const char* first, const char* second)
{
    const bool pageRules = confined_ && !trusted_;
    switch (action) {
    case SQLITE_ATTACH:
        return decideAttach(first);
    case SQLITE_PRAGMA:
        if (movesTemporaryFiles(first, second))
            return SQLITE_DENY;
        if (pageRules && !pagePragmaAllowed(QString::fromUtf8(first ? first : ""), second))
            return refuse(StatementRefusal::pragma(QString::fromUtf8(first ? first : "")));
        return SQLITE_OK;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT: {
        if (!pageRules)
            return SQLITE_OK;
        // VACUUM begins a transaction of its own while it runs.
        const QString word = statementWord(transactionWord(action, first));
        return refuse(word == u"VACUUM" ? StatementRefusal::vacuum() : StatementRefusal::transaction(word));
    }
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        if (!trusted_)
            return refuse(StatementRefusal::trigger(action == SQLITE_CREATE_TRIGGER ? u"CREATE TRIGGER"_s
                                                                                  : u"CREATE TEMP TRIGGER"_s));
        return SQLITE_OK;
    case SQLITE_READ:
        if (reads_ && first && second)
            reads_->push_back({QString::fromUtf8(first), QString::fromUtf8(second)});
        return SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

std::vector<ReadColumn> StatementAuthorizer::columnsRead(sqlite3* db, const QByteArray& sql)
{
    std::vector<ReadColumn> reads;
    const Naming naming(*this, sql.constData());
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
