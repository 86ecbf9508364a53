/*
 * Keeps a running count of held bytes against a limit and divides that limit evenly among the
 * takers.
 */
#include "server/host/web/WebBodyBudget.h"

#include <algorithm>

namespace ov {

bool WebBodyBudget::reserve(qint64 bytes)
{
    if (bytes <= 0)
        return true;
    // Subtracting avoids overflow in the sum; after hold() has gone past the limit the difference
    // is negative and refuses.
    if (bytes > limit_ - held_)
        return false;
    count(bytes);
    return true;
}

void WebBodyBudget::hold(qint64 bytes)
{
    if (bytes > 0)
        count(bytes);
}

void WebBodyBudget::count(qint64 bytes)
{
    held_ += bytes;
    mostHeld_ = std::max(mostHeld_, held_);
}

void WebBodyBudget::release(qint64 bytes)
{
    held_ = std::max<qint64>(held_ - std::max<qint64>(bytes, 0), 0);
}

void WebBodyBudget::leave()
{
    takers_ = std::max(takers_ - 1, 0);
}

qint64 WebBodyBudget::share() const
{
    return limit_ / std::max(takers_, 1);
}

bool WebBodyBudget::hasRoomFor(qint64 bytes) const
{
    // With a limit of 100 and 4 takers the share is 25: a taker holding 24 may go on while the
    // total is under 100, one holding 25 waits.
    return bytes <= 0 || (bytes < share() && held_ < limit_);
}

} // namespace ov
