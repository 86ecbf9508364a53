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
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return active_; }
    bool commit();
    void rollback();

private:
    bool run(const QString& sql);

    Connection& connection_;
    QString savepoint_;
    bool active_ = false;
};

} // namespace ov
