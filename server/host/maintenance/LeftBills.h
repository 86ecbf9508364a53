#pragma once

#include <QString>

#include <optional>

namespace ov {

class OVWorkstations;

// Start-up's clean-up of the bills that the last run left running: they become
// stored bills, open at the desk; one the store cannot take now is kept and
// written as soon as it can. The hub's account totals do the work.
class LeftBills {
public:
    // The description of the failure, if the clean-up reported one.
    static std::optional<QString> settle(OVWorkstations& hub);
};

} // namespace ov
