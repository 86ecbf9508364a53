#pragma once

#include "server/services/KeptWrite.h"
#include "server/sessions/KeptBillWrites.h"

#include <utility>

namespace ov {

// One bill's write as the bill makes it: written as it stands when the store
// takes it at once, made into a kept write only when it must be kept.
template <class State>
class BillWrite final : public MoneyWrite {
public:
    BillWrite(KeptBillWrites& bills, State state) : bills_(bills), state_(std::move(state)) {}
    Expected<void> writeNow() override { return bills_.write(state_, false); }
    KeptWrite kept() const override { return bills_.kept(state_); }

private:
    KeptBillWrites& bills_;
    State state_;
};

} // namespace ov
