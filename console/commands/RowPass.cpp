#include "console/commands/RowPass.h"

namespace ov::console {
namespace {

constexpr std::int32_t Idle = 0;
constexpr std::int32_t Billing = 1;
constexpr std::int32_t Locked = 2;

} // namespace

bool RowPass::admits(std::int32_t state) const
{
    switch (test) {
    case StateTest::None: return true;
    case StateTest::Billing: return state == Billing;
    case StateTest::NotBilling: return state != Billing;
    case StateTest::Locked: return state == Locked;
    case StateTest::Idle: return state == Idle;
    }
    return false;
}

} // namespace ov::console
