#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

struct sqlite3;

namespace ov {

// A column of a table or stored query that a statement reads.
struct ReadColumn {
    QString table;
    QString column;
};

// What a connection's statements may reach besides their own database file.
// A statement opens another file only by its name (ATTACH, VACUUM INTO, which
// attaches its target): the name must be an existing file inside the program
// folder, as Orvane.GetConnection asks of its file. No statement moves the
// engine's temporary files, and no extension is loaded.
//
// It also tells which table columns a statement reads, as the engine reports
// them while it compiles the statement.
class StatementAuthorizer {
public:
    // Installs the checks on a newly opened handle; this object must outlive it.
    void install(sqlite3* db);
    // Compiles `sql` once more on `db` (not through the statement cache) to
    // learn the columns it reads; none when it does not compile.
    std::vector<ReadColumn> columnsRead(sqlite3* db, const QByteArray& sql);

    // Whether a statement may attach the database of that name.
    static bool mayAttach(const QString& name);

private:
    static int decide(void* self, int action, const char* first, const char* second, const char* database,
                      const char* trigger);

    std::vector<ReadColumn>* reads_ = nullptr; // set while columnsRead compiles
};

} // namespace ov
