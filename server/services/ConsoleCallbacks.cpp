#include "server/services/ConsoleCallbacks.h"

#include "common/automation/Conversions.h"

namespace ov {

namespace {
const QString nameMember = QString::fromLatin1(ConsoleCallbacks::NameMember);
}

QString ConsoleCallbacks::freeName() const
{
    // The count plus one, as consoles expect; past an unregistration that name can
    // still be taken, so move on to the next free number.
    int number = callbacks_.count() + 1;
    while (callbacks_.contains(QString::number(number)))
        ++number;
    return QString::number(number);
}

bool ConsoleCallbacks::connect(const DispatchPtr& callback)
{
    if (!callback)
        return false;
    if (!callback->let(nameMember, Variant(freeName())).ok())
        return false;
    const DispatchResult name = callback->get(nameMember);
    if (!name.ok())
        return false;
    return callbacks_.add(textOf(name.value()), callback);
}

void ConsoleCallbacks::disconnect(const DispatchPtr& callback)
{
    if (!callback)
        return;
    const DispatchResult name = callback->get(nameMember);
    if (name.ok())
        callbacks_.remove(textOf(name.value()));
}

void ConsoleCallbacks::fanOut(const QString& member, const Arguments& args) const
{
    fanOut(member, [&args] { return args; });
}

void ConsoleCallbacks::fanOut(const QString& member, const std::function<Arguments()>& argumentsForEach) const
{
    // A callback that registers meanwhile first hears the next report.
    for (const DispatchPtr& callback : callbacks_.snapshot()) {
        Arguments args = argumentsForEach();
        callback->invoke(member, CallKind::Method, args); // a failure is ignored
    }
}

void ConsoleCallbacks::fanOutOnce(const QString& member, const std::function<Arguments()>& arguments) const
{
    const std::vector<DispatchPtr> callbacks = callbacks_.snapshot();
    if (callbacks.empty())
        return;
    const Arguments built = arguments();
    for (const DispatchPtr& callback : callbacks) {
        Arguments args = built;
        callback->invoke(member, CallKind::Method, args); // a failure is ignored
    }
}

} // namespace ov
