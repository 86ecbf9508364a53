#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ov {

class StatementCache;

// Hands a statement back to the cache it came from, or finalizes it when it
// came from none or the cache is gone (the connection closed meanwhile).
struct StatementDeleter {
    std::weak_ptr<StatementCache> cache;
    void operator()(sqlite3_stmt* statement) const;
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// The named parameters of a compiled statement, read once when it compiles.
struct StatementParameters {
    QStringList names;                 // ":pID" -> "pID", first spelling, each name once
    QSet<QString> lowerNames;
    std::vector<QString> lowerByIndex; // by bind index - 1; empty for an unnamed one
    QHash<QString, QString> lowerBySpelling; // every spelling the text uses -> its lower-case name
};
using StatementParametersPtr = std::shared_ptr<const StatementParameters>;

// The compiled statements of one connection, by their text. A statement is
// lent out for one use: while lent, the same text compiles anew, so two
// readers of one text never share a cursor. A statement handed back is reset
// and its bindings cleared before it is lent again. The least recently used
// idle statements are finalized beyond the capacity.
class StatementCache : public std::enable_shared_from_this<StatementCache> {
public:
    static constexpr int Capacity = 256;

    // What compiling a text gave: the statement, or the engine's code.
    struct Compiled {
        StatementHandle statement;
        StatementParametersPtr parameters;
        int resultCode = 0;
        // Something other than blanks and ';' follows the first statement.
        bool moreThanOne = false;
    };

    explicit StatementCache(sqlite3* db) : db_(db) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    Compiled acquire(const QByteArray& sql);
    void giveBack(sqlite3_stmt* statement);
    int idleCount() const { return static_cast<int>(idle_.size()); }

private:
    struct Idle {
        sqlite3_stmt* statement;
        StatementParametersPtr parameters;
        std::list<QByteArray>::iterator use;
    };
    struct Lent {
        QByteArray sql;
        StatementParametersPtr parameters;
    };
    void evictOverCapacity();

    sqlite3* db_;
    QHash<QByteArray, Idle> idle_;
    std::list<QByteArray> recentFirst_;
    QHash<sqlite3_stmt*, Lent> lent_;
};

} // namespace ov
