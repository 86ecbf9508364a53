#include "common/rpc/ClassRegistry.h"

namespace ov::rpc {

void ClassRegistry::registerClass(const QString& progId, Factory factory)
{
    factories_[progId.toCaseFolded()] = std::move(factory);
}

DispatchPtr ClassRegistry::create(const QString& progId) const
{
    auto it = factories_.find(progId.toCaseFolded());
    return it == factories_.end() ? nullptr : it->second();
}

} // namespace ov::rpc
