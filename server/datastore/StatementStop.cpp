#include "server/datastore/StatementStop.h"

namespace ov {

namespace {

thread_local StatementStop::Flag ownFlag{false};
thread_local StatementStop::Flag* followed = nullptr;

} // namespace

StatementStop::Flag& StatementStop::current()
{
    return followed ? *followed : ownFlag;
}

void StatementStop::request()
{
    current().store(true, std::memory_order_relaxed);
}

void StatementStop::clear()
{
    current().store(false, std::memory_order_relaxed);
}

bool StatementStop::isRequested()
{
    return current().load(std::memory_order_relaxed);
}

StatementStop::Scope::Scope(Flag& flag) : previous_(followed)
{
    followed = &flag;
}

StatementStop::Scope::~Scope()
{
    followed = previous_;
}

} // namespace ov
