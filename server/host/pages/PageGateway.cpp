#include "server/host/pages/PageGateway.h"

#include "server/host/pages/LoopDispatch.h"
#include "server/host/pages/WorkerDatabase.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

bool named(const QString& member, const QString& name)
{
    return member.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

PageGateway::PageGateway(DispatchPtr onLoop, WorkerDatabase& database)
    : onLoop_(std::move(onLoop)), database_(database)
{
}

template <class T>
std::shared_ptr<T> PageGateway::handedOver(const DispatchResult& result)
{
    if (!result.ok() || !result.value().isObject())
        return nullptr;
    const auto* crossing = dynamic_cast<const LoopDispatch*>(result.value().asObject().get());
    return crossing ? std::dynamic_pointer_cast<T>(crossing->object()) : nullptr;
}

DispatchResult PageGateway::invoke(const QString& member, CallKind kind, Arguments& args)
{
    DispatchResult result = onLoop_->invoke(member, kind, args);
    if (!overlaps(kind, CallKind::Method))
        return result;
    if (named(member, u"GetConnection"_s)) {
        // Opened for this page alone: nothing on the loop keeps it.
        if (const ConnectionPtr connection = handedOver<Connection>(result))
            return DispatchResult(Variant(database_.adopt(connection)));
    } else if (named(member, u"OVDatabase"_s)) {
        if (handedOver<OVdb>(result))
            return DispatchResult(Variant(database_.dataStore()));
    }
    return result;
}

} // namespace ov
