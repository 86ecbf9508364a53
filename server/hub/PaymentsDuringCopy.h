#pragma once

#include "common/automation/Expected.h"

#include "server/sessions/BillStore.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>

namespace ov {

// The desk's payments while a compaction makes its copy of the database: the
// server's connection takes no statement then, and the server is the only
// writer of the file (stations' logons and pages' writes are refused, other
// programs are held out). Before the connection closes, the accounts, the
// stored bills open at the desk and the next free bill id are read; a payment
// into one of those accounts (its id spelled as stored) gets the next id,
// handed out here and never again, and a payment of one of those bills finds
// the bill as the earlier payments meanwhile left it; each is kept in the
// journal until the new file is in place. Ids handed out here
// stay above every later copy's start, so that a payment still waiting for
// the store never meets its id on another row.
class PaymentsDuringCopy {
public:
    explicit PaymentsDuringCopy(BillStore& store) : store_(store) {}

    // Reads what the copy's payments need; without it they are refused, as
    // before. Said by the failure.
    Expected<void> open();
    void close();
    bool isOpen() const { return open_; }

    // Whether the account is one of the file's, as stored.
    bool knows(const QString& customer) const { return customers_.contains(customer); }
    // The next payment row's id.
    std::int32_t handOutId() { return ++lastHandedOut_; }
    // The stored bill open at the desk, as the payments meanwhile left it;
    // null when the file held no such open bill or it was closed meanwhile.
    const StoredBill* openBill(std::int32_t id) const;
    void billPaid(std::int32_t id, double amount, bool closed);

private:
    BillStore& store_;
    bool open_ = false;
    QSet<QString> customers_;
    QHash<std::int32_t, StoredBill> openBills_;
    std::int32_t lastHandedOut_ = 0;
};

} // namespace ov
