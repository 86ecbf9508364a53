#include "server/datastore/StatementRefusal.h"

#include "server/datastore/StoreError.h"

#include <sqlite3.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

const QString Source = u"Orvane.Connection"_s;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Past the blanks and comments at `at`.
const char* skipBlanksAndComments(const char* at)
{
    for (;;) {
        while (isBlank(*at))
            ++at;
        if (at[0] == '-' && at[1] == '-') {
            while (*at && *at != '\n')
                ++at;
        } else if (at[0] == '/' && at[1] == '*') {
            at += 2;
            while (*at && !(at[0] == '*' && at[1] == '/'))
                ++at;
            at += *at ? 2 : 0;
        } else {
            return at;
        }
    }
}

QString whereItLeads(const QString& file, ProgramFolderFile::Place place)
{
    switch (place) {
    case ProgramFolderFile::Place::Missing:
        return u"there is no file '%1'"_s.arg(file);
    case ProgramFolderFile::Place::Outside:
        return u"'%1' is not inside the program folder"_s.arg(file);
    case ProgramFolderFile::Place::NotAFile:
        return u"'%1' is no file"_s.arg(file);
    case ProgramFolderFile::Place::ServersOwn:
        return u"'%1' is one of the server's own files (its database's journals, its kept writes, its settings, "
               "its lock or its socket)"_s.arg(file);
    case ProgramFolderFile::Place::Inside:
        break;
    }
    return u"'%1' cannot be attached"_s.arg(file);
}

} // namespace

QString StatementRefusal::firstWord(const char* utf8)
{
    if (!utf8)
        return {};
    const char* start = skipBlanksAndComments(utf8);
    const char* end = start;
    while (isLetter(*end))
        ++end;
    return QString::fromLatin1(start, end - start).toUpper();
}

Failure StatementRefusal::transaction(const QString& word)
{
    return {StoreErrors::TransactionRefused, Source,
            u"%1 is refused on a page's connection: each statement of a page is a change of its own, written when "
            "it returns (BEGIN, SAVEPOINT, COMMIT, END, RELEASE and ROLLBACK are refused). Rows that belong "
            "together are written by one statement: one INSERT with several rows (VALUES (...), (...)) or "
            "INSERT ... SELECT is one change."_s.arg(word)};
}

Failure StatementRefusal::vacuum()
{
    return {StoreErrors::TransactionRefused, Source,
            u"VACUUM is refused on a page's connection: it rewrites the whole file as one change, holding the "
            "write lock all the while. The server compacts the file itself (CompactRepairDatabase) and makes its "
            "copies (BackupDatabase)."_s};
}

Failure StatementRefusal::pragma(const QString& name)
{
    return {StoreErrors::PragmaRefused, Source,
            u"PRAGMA %1 is refused on a page's connection: a page only reads the engine's settings, it changes no "
            "locking and nothing later pages see. A pragma without a value reads its setting (PRAGMA "
            "journal_mode); table_info, index_list and the like read the schema."_s.arg(name)};
}

Failure StatementRefusal::trigger(const QString& words)
{
    return {StoreErrors::TriggerRefused, Source,
            u"%1 is refused: a trigger would run inside the server's own writes. A page makes the further change "
            "itself, with a statement of its own after the one that needs it."_s.arg(words)};
}

Failure StatementRefusal::attach(const QString& word, const char* name, ProgramFolderFile::Place place)
{
    if (name == nullptr)
        return {SQLITE_AUTH, Source,
                u"%1 is refused: the file is named by an expression, a parameter or a subquery, which cannot be "
                "checked. Name it by a plain text ('other.mdb'): an existing database file inside the program "
                "folder."_s.arg(word)};
    const QString file = QString::fromUtf8(name);
    if (file.startsWith(u"file:"_s, Qt::CaseInsensitive))
        return {SQLITE_AUTH, Source,
                u"%1 is refused: '%2' is a URI, which may name any file. Name the file by its path: an existing "
                "database file inside the program folder."_s.arg(word, file)};
    return {SQLITE_AUTH, Source,
            u"%1 is refused: %2. A statement reaches only an existing database file inside the program folder that "
            "is not one of the server's own."_s.arg(word, whereItLeads(file, place))};
}

} // namespace ov
