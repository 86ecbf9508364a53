#include "server/hub/PaymentsDuringCopy.h"

#include <algorithm>

namespace ov {

Expected<void> PaymentsDuringCopy::open()
{
    close();
    const Expected<std::int32_t> next = store_.nextBillId();
    if (!next)
        return Unexpected(next.error());
    const Expected<QStringList> ids = store_.customerIds();
    if (!ids)
        return Unexpected(ids.error());
    const Expected<std::vector<StoredBill>> bills = store_.storedOpenBills();
    if (!bills)
        return Unexpected(bills.error());
    customers_ = QSet<QString>(ids->begin(), ids->end());
    for (const StoredBill& bill : *bills)
        openBills_.insert(bill.bID, bill);
    lastHandedOut_ = std::max(lastHandedOut_, *next - 1);
    open_ = true;
    return {};
}

void PaymentsDuringCopy::close()
{
    open_ = false;
    customers_.clear();
    openBills_.clear();
}

const StoredBill* PaymentsDuringCopy::openBill(std::int32_t id) const
{
    const auto it = openBills_.constFind(id);
    return it == openBills_.constEnd() ? nullptr : &*it;
}

void PaymentsDuringCopy::billPaid(std::int32_t id, double amount, bool closed)
{
    if (closed) {
        openBills_.remove(id);
        return;
    }
    if (const auto it = openBills_.find(id); it != openBills_.end())
        it->bPayment = Currency::fromDouble(amount).value_or(it->bPayment);
}

} // namespace ov
