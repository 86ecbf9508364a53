#pragma once

#include "common/automation/Failure.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct sqlite3;

namespace ov {

// A column of a table or stored query that a statement reads.
struct ReadColumn {
    QString table;
    QString column;
};

// What a connection's statements may do besides reading and writing rows.
//
// Every connection: a statement opens another file only by its name (ATTACH,
// VACUUM INTO, which attaches its target), and the name must be a text the
// check can read (no expression, parameter or subquery) naming an existing
// file inside the program folder, as Orvane.GetConnection asks of its file.
// No statement moves the engine's temporary files, and no extension is loaded.
// A statement of the data objects (a command, a recordset, Execute) creates no
// trigger: one would run inside the server's money writes. The layer's own
// scripts (the schema) are not bound by that.
//
// A page's connection (confine()) also refuses the transaction statements, so
// that no page holds the write lock beyond one statement, and every pragma but
// those that only read, so that nothing a page sets changes locking or what
// later pages and the server see.
//
// Each refusal (attach, trigger, transaction, pragma) is kept for the
// connection to report in place of the engine's "not authorized", naming the
// statement by its own word (StatementRefusal).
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

    // A page's connection from now on.
    void confine() { confined_ = true; }
    bool isConfined() const { return confined_; }
    // While it lives, the layer's own statements run: its pragmas and
    // scripts pass the page's rules and may create triggers.
    class Trusted {
    public:
        explicit Trusted(StatementAuthorizer& authorizer) : authorizer_(authorizer), before_(authorizer.trusted_)
        {
            authorizer_.trusted_ = true;
        }
        ~Trusted() { authorizer_.trusted_ = before_; }
        Trusted(const Trusted&) = delete;
        Trusted& operator=(const Trusted&) = delete;

    private:
        StatementAuthorizer& authorizer_;
        bool before_;
    };

    // While it lives, the refusals name the statement of that text (UTF-8,
    // kept alive by the caller) by its own word.
    class Naming {
    public:
        Naming(StatementAuthorizer& authorizer, const char* utf8)
            : authorizer_(authorizer), before_(authorizer.statement_)
        {
            authorizer_.statement_ = utf8;
        }
        ~Naming() { authorizer_.statement_ = before_; }
        Naming(const Naming&) = delete;
        Naming& operator=(const Naming&) = delete;

    private:
        StatementAuthorizer& authorizer_;
        const char* before_;
    };

    // Why the last refused statement was refused, when the refusal is one of
    // this layer's own; cleared before each compile.
    const std::optional<Failure>& refusal() const { return refusal_; }
    void clearRefusal() { refusal_.reset(); }

    // Whether a page's connection may run the pragma; `value` is its value
    // or argument, null when it has none.
    static bool pagePragmaAllowed(const QString& pragma, const char* value);

private:
    static int decide(void* self, int action, const char* first, const char* second, const char* database,
                      const char* trigger);
    int decide(int action, const char* first, const char* second);
    int refuse(const Failure& why);
    // The statement's own word; `engineWord` when its text is not known.
    QString statementWord(const QString& engineWord) const;
    // Whether a statement may attach the database of that name; null when the
    // name is no text the check can read.
    int decideAttach(const char* name);

    std::vector<ReadColumn>* reads_ = nullptr; // set while columnsRead compiles
    std::optional<Failure> refusal_;
    const char* statement_ = nullptr;
    bool confined_ = false;
    bool trusted_ = false;
};

} // namespace ov
