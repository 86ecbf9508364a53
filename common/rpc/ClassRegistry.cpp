/*
 * Holds factories and creation rules in two maps under the same case-folded ProgID; registering
 * one again replaces both.
 */
#include "common/rpc/ClassRegistry.h"

namespace ov::rpc {

void ClassRegistry::registerClass(const QString& progId, Factory factory, Creators creators)
{
    factories_[progId.toCaseFolded()] = std::move(factory);
    creators_[progId.toCaseFolded()] = creators;
}

// False for an unknown ProgID too. create does not ask this, so its caller has to.
bool ClassRegistry::ownUserOnly(const QString& progId) const
{
    auto it = creators_.find(progId.toCaseFolded());
    return it != creators_.end() && it->second == Creators::OwnUser;
}

DispatchPtr ClassRegistry::create(const QString& progId) const
{
    auto it = factories_.find(progId.toCaseFolded());
    return it == factories_.end() ? nullptr : it->second();
}

} // namespace ov::rpc
