#include "common/rpc/HandleTable.h"

namespace ov::rpc {

qint64 HandleTable::add(const DispatchPtr& object)
{
    auto known = byObject_.find(object.get());
    if (known != byObject_.end()) {
        ++byHandle_[known->second].references;
        return known->second;
    }
    const qint64 handle = ++lastHandle_; // never reused, so a stale handle cannot reach a new object
    byHandle_.emplace(handle, Entry{object, 1});
    byObject_.emplace(object.get(), handle);
    return handle;
}

DispatchPtr HandleTable::find(qint64 handle) const
{
    auto it = byHandle_.find(handle);
    return it == byHandle_.end() ? nullptr : it->second.object;
}

void HandleTable::release(qint64 handle, qint64 count)
{
    auto it = byHandle_.find(handle);
    if (it == byHandle_.end() || count <= 0)
        return;
    it->second.references -= count;
    if (it->second.references > 0)
        return;
    byObject_.erase(it->second.object.get());
    // Destroying the object may run code that touches this table: take it out first.
    DispatchPtr dropped = std::move(it->second.object);
    byHandle_.erase(it);
}

void HandleTable::clear()
{
    auto dropped = std::move(byHandle_);
    byHandle_.clear();
    byObject_.clear();
}

} // namespace ov::rpc
