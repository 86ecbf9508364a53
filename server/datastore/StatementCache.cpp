#include "server/datastore/StatementCache.h"

#include <sqlite3.h>

namespace ov {

void StatementDeleter::operator()(sqlite3_stmt* statement) const
{
    if (const auto owner = cache.lock())
        owner->giveBack(statement);
    else
        sqlite3_finalize(statement);
}

StatementCache::~StatementCache()
{
    for (const Idle& entry : std::as_const(idle_))
        sqlite3_finalize(entry.statement);
}

StatementCache::Compiled StatementCache::acquire(const QByteArray& sql)
{
    Compiled result;
    const auto found = idle_.find(sql);
    if (found != idle_.end()) {
        sqlite3_stmt* statement = found->statement;
        recentFirst_.erase(found->use);
        idle_.erase(found);
        lent_.insert(statement, sql);
        result.statement = StatementHandle(statement, StatementDeleter{weak_from_this()});
        return result;
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    result.resultCode = sqlite3_prepare_v2(db_, sql.constData(), static_cast<int>(sql.size()), &raw, &tail);
    if (result.resultCode != SQLITE_OK || !raw) {
        sqlite3_finalize(raw);
        return result;
    }
    const QByteArray rest = tail ? QByteArray(tail).trimmed() : QByteArray();
    result.moreThanOne = !rest.isEmpty() && rest != ";";
    if (result.moreThanOne) {
        result.statement = StatementHandle(raw); // never kept
        return result;
    }
    lent_.insert(raw, sql);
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
    const QByteArray sql = *lent;
    lent_.erase(lent);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (idle_.contains(sql)) {
        sqlite3_finalize(statement); // one idle copy per text is enough
        return;
    }
    recentFirst_.push_front(sql);
    idle_.insert(sql, Idle{statement, recentFirst_.begin()});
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
