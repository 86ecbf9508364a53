#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace ov {

class OVBill;
class OVWorkstations;

// The bills the workstations hold for one customer account, in collection
// order: a running session's, or the last one a workstation finished, which
// it keeps until its next logon. A customer id names one account whatever
// the letter case it is typed in, as the store and the logged-on list key it,
// so every member that looks for a customer's sessions reaches the same ones.
std::vector<std::shared_ptr<OVBill>> customerBills(const OVWorkstations& hub, const QString& customerId);

// Whether two customer ids name the same account.
bool sameCustomer(const QString& a, const QString& b);

} // namespace ov
