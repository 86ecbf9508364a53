#include "server/host/web/WebBodyBudget.h"

#include <algorithm>

namespace ov {

bool WebBodyBudget::reserve(qint64 bytes)
{
    if (bytes <= 0)
        return true;
    if (bytes > limit_ - held_)
        return false;
    held_ += bytes;
    return true;
}

void WebBodyBudget::release(qint64 bytes)
{
    held_ = std::max<qint64>(held_ - std::max<qint64>(bytes, 0), 0);
}

} // namespace ov
