#include "server/datastore/Transaction.h"

namespace ov {

Transaction::Transaction(Connection& connection) : connection_(connection)
{
    if (const std::optional<Failure>& refused = connection_.refusingFailure()) {
        failure_ = *refused; // part of a change that did not begin, or the writes are held
        return;
    }
    if (connection_.transactionDepth_ == 0) {
        // IMMEDIATE takes the write lock now, so a later statement cannot fail
        // half-way for want of it.
        active_ = run(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        savepoint_ = QStringLiteral("nested_%1").arg(connection_.transactionDepth_);
        active_ = run(QStringLiteral("SAVEPOINT ") + savepoint_);
    }
    if (active_)
        ++connection_.transactionDepth_;
    else
        refuseWrites();
}

Transaction::~Transaction()
{
    rollback();
    if (refusing_ && connection_.refusal_) {
        connection_.refusal_.reset();
        connection_.applyQueryOnly(); // a hold goes on refusing
    }
}

// The engine itself refuses the writes, whichever object of the layer runs them.
void Transaction::refuseWrites()
{
    failure_ = connection_.lastError();
    if (!connection_.isOpen() || !run(QStringLiteral("PRAGMA query_only = ON")))
        return; // a closed connection writes nothing anyway
    connection_.refusal_ = failure_;
    refusing_ = true;
}

bool Transaction::run(const QString& sql)
{
    return connection_.executeStatement(sql);
}

bool Transaction::commit()
{
    if (!active_)
        return false;
    const bool ok = run(savepoint_.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepoint_);
    if (!ok) {
        failure_ = connection_.lastError();
        rollback();
        return false;
    }
    active_ = false;
    --connection_.transactionDepth_;
    return true;
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    if (!connection_.isOpen() || connection_.transactionDepth_ == 0)
        return; // the connection was closed meanwhile, which ended the transaction
    --connection_.transactionDepth_;
    if (savepoint_.isEmpty()) {
        run(QStringLiteral("ROLLBACK"));
    } else {
        run(QStringLiteral("ROLLBACK TO ") + savepoint_);
        run(QStringLiteral("RELEASE ") + savepoint_);
    }
}

} // namespace ov
