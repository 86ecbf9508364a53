#pragma once

#include "common/automation/Dispatch.h"
#include "common/automation/KeyedCollection.h"

#include <functional>

namespace ov {

// The registered console callback objects, keyed by the name each one holds in
// its csName, in registration order. A report reaches every one of them by
// member name; one whose call fails is skipped and stays registered.
class ConsoleCallbacks {
public:
    static constexpr const char* NameMember = "csName";

    // Names the object after its position and keeps it; false for an object that
    // has no csName property.
    bool connect(const DispatchPtr& callback);
    // Forgets the object held under the name the given object reports.
    void disconnect(const DispatchPtr& callback);

    // Calls the member on each callback registered when the call began.
    void fanOut(const QString& member, const Arguments& args) const;
    // Builds the arguments for each callback afresh (values read per callback).
    void fanOut(const QString& member, const std::function<Arguments()>& argumentsForEach) const;

    // Builds the arguments once, and only when a callback is registered: the
    // documents of every workstation are not made for nobody.
    void fanOutOnce(const QString& member, const std::function<Arguments()>& arguments) const;

    int count() const { return callbacks_.count(); }

private:
    QString freeName() const;

    KeyedCollection<DispatchPtr> callbacks_;
};

} // namespace ov
