/*
 * Decides whether a workstation's state lets a pass act on its row; a test value outside the
 * listed ones admits no row.
 */
#include "console/commands/RowPass.h"

#include "common/settings/wsStatesConstants.h"

namespace ov::console {

bool RowPass::admits(std::int32_t state) const
{
    switch (test) {
    case StateTest::None: return true;
    case StateTest::Billing: return state == ovBilling;
    case StateTest::NotBilling: return state != ovBilling;
    case StateTest::Locked: return state == ovLocked;
    case StateTest::Idle: return state == ovIdle;
    }
    return false;
}

} // namespace ov::console
