#pragma once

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
// to a bill that is still running in the store: one that is not has taken it
// already (a journal replayed again after a kill), so it is never charged twice.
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
    // Whether the write is one of this database's bills: its row is there and
    // is its customer's. A journal never goes to another file.
    Expected<void> belongs(const KeptWrite& write);

private:
    // Whether the bill still waits for the write: its row is running.
    Expected<bool> waitsFor(std::int32_t billId);

    BillingServices& billing_;
};

} // namespace ov
