#pragma once

#include "common/automation/Dispatch.h"

#include <QString>

#include <functional>
#include <map>

namespace ov::rpc {

// The classes that clients may create, by ProgID (matched without regard to case).
class ClassRegistry {
public:
    using Factory = std::function<DispatchPtr()>;

    void registerClass(const QString& progId, Factory factory);
    // nullptr when the ProgID is unknown or its factory made nothing.
    DispatchPtr create(const QString& progId) const;

private:
    std::map<QString, Factory> factories_; // keyed by the case-folded ProgID
};

} // namespace ov::rpc
