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
    // Who may create the class: any client that presented the access code, or
    // only one that also runs as the server's own user.
    enum class Creators { AnyClient, OwnUser };

    void registerClass(const QString& progId, Factory factory, Creators creators = Creators::AnyClient);
    bool ownUserOnly(const QString& progId) const;
    // nullptr when the ProgID is unknown or its factory made nothing.
    DispatchPtr create(const QString& progId) const;

private:
    std::map<QString, Factory> factories_; // keyed by the case-folded ProgID
    std::map<QString, Creators> creators_;
};

} // namespace ov::rpc
