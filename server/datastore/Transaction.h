#pragma once

#include "server/datastore/Connection.h"

namespace ov {

// Several statements and recordset updates as one change: all of them are
// kept or none is.
//
//   Transaction tx(*db.cnn);
//   ... write the bill, then the customer's totals ...
//   if (!tx.commit()) ...;          // leaving the scope without commit rolls back
//
// Transactions nest: an inner one is a savepoint of the outer, so a routine
// may open its own without knowing whether its caller did.
//
// One that cannot begin (the database busy past the wait) refuses every write
// on its connection for as long as it lives, inner transactions included, with
// its begin's failure: otherwise the change would go on row by row and a later
// failure would keep half of it.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return active_; }
    // False when the transaction did not begin or its commit failed.
    bool commit();
    void rollback();
    // Why the begin or the commit failed.
    const Failure& failure() const { return failure_; }

private:
    bool run(const QString& sql);
    void refuseWrites();

    Connection& connection_;
    QString savepoint_;
    Failure failure_;
    bool active_ = false;
    bool refusing_ = false;
};

} // namespace ov
