#pragma once

#include "common/automation/Currency.h"
#include "server/datastore/BillRows.h"
#include "server/services/KeptWrite.h"
#include "server/sessions/BillStore.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace ov {

struct BillingServices;

// What a closed bill moves on the customer's account.
struct AccountCharge {
    QString customer;
    double amount = 0;
    double payment = 0;
    double points = 0;
};

// A running bill's state: its row and its computer-use line.
struct RunningBillState {
    std::int32_t billId = 0;
    std::int32_t lineId = 0;
    RunningBillRow row;
    ComputerUseRow line;
};

// A bill's finish, with the charge to the account of a bill closed at once.
// The start is the bill's own (its logon), by which its row is known.
struct FinishedBillState {
    QString customer;
    FinishedBill finish;
    std::optional<AccountCharge> charge;
    AutomationDate start;
};

// A bill that the last run left running, stored as an open bill at the start.
// Its figures are what the store holds of it, for the desk to read.
struct LeftBillState {
    std::int32_t billId = 0;
    QString customer;
    QString site;
    QString wsName;
    std::int32_t minutes = 0;
    Currency amount;
    // The bill's own start, by which its row is known.
    AutomationDate start;
};

// A payment into an account taken while the store took no writes, under the
// id the server handed out for its row; its synchronisation id is taken when
// it is written.
struct PaymentState {
    PaymentRow row;
};

// A payment of a stored bill open at the desk taken while the store took no
// writes: the bill's payment set, and, when it closes the bill, its close
// with the figures the bill held (its amount and points) onto the account.
struct BillPaymentState {
    std::int32_t billId = 0;
    QString customer;
    AutomationDate start;
    double amount = 0;
    bool closing = false;
    double billed = 0;
    double points = 0;
    double pointsPaid = 0;
    QString site;
};

// A session bill's writes of money as kept writes: its running state (the row
// and its computer-use line), its finish with the charge to the account, and
// the storing of a bill the last run left running, each as data that a later
// run can write as it was meant. A write goes only to a bill that is still
// running in the store, and only where it is newer than what the store holds
// of the bill: one that is not has taken it already (a journal written again
// after a kill, or one that could not be emptied), so a bill is never charged
// twice nor set back. A bill's row is known by what only that bill has: its
// id with its customer and its start (the logon). A row under the id that is
// another's (a backup copied over the file, another program's row) is taken
// for the bill's row gone: the write is kept, never made into that row.
class KeptBillWrites : public KeptWriteTarget {
public:
    explicit KeptBillWrites(BillingServices& billing) : billing_(billing) {}

    // Each state as a kept write: its key (the bill), its station and the bill
    // in full as the desk would enter it.
    KeptWrite kept(const RunningBillState& state);
    KeptWrite kept(const FinishedBillState& state);
    KeptWrite kept(const LeftBillState& state);
    KeptWrite kept(const PaymentState& state);
    KeptWrite kept(const BillPaymentState& state);

    // Each state written as it stands; `fromKeeping` for a write that was
    // kept, which alone can find the store ahead of it.
    Expected<void> write(const RunningBillState& state, bool fromKeeping);
    Expected<void> write(const FinishedBillState& state, bool fromKeeping);
    Expected<void> write(const LeftBillState& state, bool fromKeeping);
    // The payment's row under its id and the account's totals and movement;
    // a row of its id that is this payment's already is taken as written.
    Expected<void> write(const PaymentState& state, bool fromKeeping);
    // A closed bill took it already (a closing payment written before, or a
    // later one of the same bill): nothing more is written.
    Expected<void> write(const BillPaymentState& state, bool fromKeeping);

    // A kept write read back from its data and written as above.
    Expected<void> write(const KeptWrite& write) override;
    bool lastFoundInStore() const override { return foundInStore_; }
    // For tests and the benchmark: a minute taken at once is written the long
    // way, its row read and checked first, as when the short way finds the
    // row changed.
    void setMinuteReadFirst(bool readFirst) { minuteReadFirst_ = readFirst; }
    // The failure of a write whose bill's row is not in the store (the file
    // copied over, restored, or the row deleted from outside): the store is no
    // longer the one the bill was written to, and the money is kept as for a
    // store that takes no writes, never dropped.
    static bool isBillGone(const Failure& failure);
    // Whether the write is one of this database's bills: its row is there and
    // is its customer's. A journal never goes to another file.
    Expected<void> belongs(const KeptWrite& write);

    // Told once a bill that was kept became a stored bill (a finish, a bill
    // left running): the desk's list of open bills changed after its station was.
    void onStoredLater(std::function<void()> tell) { storedLater_ = std::move(tell); }

    // How far a state of a bill went: the minutes of its computer-use line
    // (a bill has one) and its amount.
    struct Progress {
        std::int32_t minutes = 0;
        Currency amount;
        // A write that was kept (this run's, or a journal's): only such a one
        // can find the store ahead of it, so only it is compared.
        bool fromKeeping = false;
    };

private:
    // Whether the bill still waits for a write that went as far as `kept`:
    // its row is running and behind it (a finish: not beyond it). A running
    // state is ahead with more minutes, or as many and a higher amount.
    Expected<bool> waitsFor(std::int32_t billId, const BillOwner& owner, const Progress& kept, bool finish);
    // Whether the bill is still running; a missing bill, or a row of the id
    // that is not this bill's, is a failure.
    Expected<bool> stillRunning(std::int32_t billId, const BillOwner& owner);
    void toldStored(const Expected<void>& written, bool fromKeeping) const;
    // A payment belongs when its account is in the file and its id is free or its own.
    Expected<void> paymentBelongs(const PaymentState& state);
    Expected<void> closeOntoAccount(const BillPaymentState& state);

    BillingServices& billing_;
    std::function<void()> storedLater_;
    bool foundInStore_ = false;
    bool minuteReadFirst_ = false;
};

} // namespace ov
