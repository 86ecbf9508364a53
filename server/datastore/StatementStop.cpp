#include "server/datastore/StatementStop.h"

#include <atomic>

namespace ov {

namespace {

std::atomic<bool> requested{false};

} // namespace

void StatementStop::request()
{
    requested.store(true, std::memory_order_relaxed);
}

void StatementStop::clear()
{
    requested.store(false, std::memory_order_relaxed);
}

bool StatementStop::isRequested()
{
    return requested.load(std::memory_order_relaxed);
}

int StatementStop::progress(void*)
{
    return isRequested() ? 1 : 0;
}

} // namespace ov
