#include "server/hub/PaymentsDuringCopy.h"

#include "server/sessions/BillStore.h"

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
    customers_ = QSet<QString>(ids->begin(), ids->end());
    lastHandedOut_ = std::max(lastHandedOut_, *next - 1);
    open_ = true;
    return {};
}

void PaymentsDuringCopy::close()
{
    open_ = false;
    customers_.clear();
}

} // namespace ov
