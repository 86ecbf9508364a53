#pragma once

#include "common/automation/Currency.h"
#include "server/services/KeptWrite.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ov {

struct BillingServices;
struct ComputerUseRow;
struct FinishedBill;
struct RunningBillRow;

// What a closed bill moves on the customer's account.
struct AccountCharge {
    QString customer;
    double amount = 0;
    double payment = 0;
    double points = 0;
};

// A session bill's writes of money as kept writes: its running state (the row
// and its computer-use line) and its finish with the charge to the account,
// each as data that a later run can write as it was meant. A write goes only
// to a bill that is still running in the store, and only where it is newer
// than what the store holds of the bill: one that is not has taken it already
// (a journal written again after a kill, or one that could not be emptied),
// so a bill is never charged twice nor set back.
class KeptBillWrites : public KeptWriteTarget {
public:
    explicit KeptBillWrites(BillingServices& billing) : billing_(billing) {}

    struct Label {
        QString key;
        QString source;
        QString what;
    };
    KeptWrite running(Label label, std::int32_t billId, std::int32_t lineId, const RunningBillRow& row,
                      const ComputerUseRow& line);
    KeptWrite finished(Label label, const QString& customer, const FinishedBill& finish,
                       const std::optional<AccountCharge>& charge);

    Expected<void> write(const KeptWrite& write) override;
    // The failure of a write whose bill's row is not in the store (the file
    // copied over, restored, or the row deleted from outside): the store is no
    // longer the one the bill was written to, and the money is kept as for a
    // store that takes no writes, never dropped.
    static bool isBillGone(const Failure& failure);
    // Whether the write is one of this database's bills: its row is there and
    // is its customer's. A journal never goes to another file.
    Expected<void> belongs(const KeptWrite& write);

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
    Expected<bool> waitsFor(std::int32_t billId, const Progress& kept, bool finish);

    BillingServices& billing_;
};

} // namespace ov
