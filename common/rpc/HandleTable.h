#pragma once

#include "common/automation/Dispatch.h"

#include <unordered_map>

namespace ov::rpc {

// The local objects that one connection's peer holds references to. An object
// keeps one handle while referenced; the peer's releases count down the
// references it was sent, and the object is dropped at zero.
class HandleTable {
public:
    // The object's handle, counting one more reference sent to the peer.
    qint64 add(const DispatchPtr& object);
    // nullptr when the handle is unknown.
    DispatchPtr find(qint64 handle) const;
    void release(qint64 handle, qint64 count);
    void clear();
    std::size_t size() const { return byHandle_.size(); }

private:
    struct Entry {
        DispatchPtr object;
        qint64 references = 0;
    };

    std::unordered_map<qint64, Entry> byHandle_;
    std::unordered_map<const Dispatch*, qint64> byObject_;
    qint64 lastHandle_ = 0;
};

} // namespace ov::rpc
