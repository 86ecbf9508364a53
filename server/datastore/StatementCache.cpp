/*
 * Lends compiled statements out by their SQL text and takes them back for reuse. acquire moves an
 * idle statement to lent_ or compiles a new one; the handle's deleter later calls giveBack, which
 * resets it and files it as most recently used. idle_ and recentFirst_ must hold the same texts,
 * since eviction takes the oldest text from the list and looks it up in the hash.
 */
#include "server/datastore/StatementCache.h"

#include <sqlite3.h>

namespace ov {

namespace {

// ":pID" -> "pID"
QString bareName(const char* sqlName)
{
    QString name = QString::fromUtf8(sqlName);
    if (!name.isEmpty() && (name[0] == u':' || name[0] == u'@' || name[0] == u'$'))
        name.remove(0, 1);
    return name;
}

StatementParametersPtr readParameters(sqlite3_stmt* statement)
{
    auto parameters = std::make_shared<StatementParameters>();
    const int count = sqlite3_bind_parameter_count(statement);
    for (int i = 1; i <= count; ++i) {
        const char* sqlName = sqlite3_bind_parameter_name(statement, i);
        if (!sqlName) {
            // Keeps the vector in step with the bind indexes: for "?, :pID" slot 0 is empty and
            // slot 1 is "pid".
            parameters->lowerByIndex.emplace_back();
            continue;
        }
        const QString name = bareName(sqlName);
        const QString lower = name.toLower();
        parameters->lowerByIndex.push_back(lower);
        parameters->lowerBySpelling.insert(name, lower);
        // ":pID" and ":PID" are two bind indexes but one name here, spelled as first met.
        if (!parameters->lowerNames.contains(lower)) {
            parameters->lowerNames.insert(lower);
            parameters->names << name;
        }
    }
    return parameters;
}

} // namespace

void StatementDeleter::operator()(sqlite3_stmt* statement) const
{
    if (const auto owner = cache.lock())
        owner->giveBack(statement);
    else
        sqlite3_finalize(statement);
}

StatementCache::~StatementCache()
{
    // Statements still lent are finalized by their own handles, whose weak pointer has expired by
    // now.
    for (const Idle& entry : std::as_const(idle_))
        sqlite3_finalize(entry.statement);
}

StatementCache::Compiled StatementCache::acquire(const QByteArray& sql)
{
    Compiled result;
    const auto found = idle_.find(sql);
    if (found != idle_.end()) {
        sqlite3_stmt* statement = found->statement;
        result.parameters = found->parameters;
        // Must precede the erase from idle_, which destroys the stored list position.
        recentFirst_.erase(found->use);
        idle_.erase(found);
        lent_.insert(statement, Lent{sql, result.parameters});
        result.statement = StatementHandle(statement, StatementDeleter{weak_from_this()});
        return result;
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    result.resultCode = sqlite3_prepare_v2(db_, sql.constData(), static_cast<int>(sql.size()), &raw, &tail);
    // Blank or comment-only text gives SQLITE_OK with no statement, so a caller must check the
    // handle too.
    if (result.resultCode != SQLITE_OK || !raw) {
        sqlite3_finalize(raw);
        return result;
    }
    const QByteArray rest = tail ? QByteArray(tail).trimmed() : QByteArray();
    // "SELECT 1;;" leaves ";" and passes; a trailing comment counts as more.
    result.moreThanOne = !rest.isEmpty() && rest != ";";
    result.parameters = readParameters(raw);
    if (result.moreThanOne) {
        result.statement = StatementHandle(raw); // never kept
        return result;
    }
    lent_.insert(raw, Lent{sql, result.parameters});
    result.statement = StatementHandle(raw, StatementDeleter{weak_from_this()});
    return result;
}

void StatementCache::giveBack(sqlite3_stmt* statement)
{
    const auto lent = lent_.find(statement);
    if (lent == lent_.end()) {
        sqlite3_finalize(statement);
        return;
    }
    // A copy, since erasing the lent entry would leave sql dangling.
    const Lent entry = *lent;
    const QByteArray& sql = entry.sql;
    lent_.erase(lent);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Happens when one text was lent twice at once.
    if (idle_.contains(sql)) {
        sqlite3_finalize(statement); // one idle copy per text is enough
        return;
    }
    recentFirst_.push_front(sql);
    idle_.insert(sql, Idle{statement, entry.parameters, recentFirst_.begin()});
    evictOverCapacity();
}

void StatementCache::evictOverCapacity()
{
    while (idle_.size() > Capacity) {
        const QByteArray oldest = recentFirst_.back();
        recentFirst_.pop_back();
        const auto entry = idle_.find(oldest);
        sqlite3_finalize(entry->statement);
        idle_.erase(entry);
    }
}

} // namespace ov
