#include "server/host/pages/engine/PageGateway.h"

#include "common/automation/Conversions.h"
#include "server/host/pages/channel/LoopDispatch.h"
#include "server/host/pages/engine/WorkerDatabase.h"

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

bool PageGateway::isA(const DispatchResult& result, const QString& typeName)
{
    return result.ok() && result.value().isObject() && result.value().asObject()
        && result.value().asObject()->typeName() == typeName;
}

DispatchResult PageGateway::invoke(const QString& member, CallKind kind, Arguments& args)
{
    // The server replaces the database file under these: the page's own
    // connections let it go, and open again on the new file when next used.
    if (named(member, u"CompactRepairDatabase"_s) || named(member, u"RestoreDatabase"_s))
        database_.closeUntilUsed();
    const bool read = overlaps(kind, CallKind::MethodOrGet);
    // The page's own connection, checked and opened here as the server's
    // GetConnection would check it: nothing of it is the server's.
    if (read && named(member, u"GetConnection"_s) && args.size() == 1 && args[0].type() == Variant::Type::String
        && onLoop_->typeName() == u"OVConnection"_s)
        return database_.openConnection(args[0].asString());
    if (read && named(member, u"OVDatabase"_s) && args.empty() && database_.knowsDatabaseFile()) {
        if (DispatchPtr own = database_.dataStore())
            return DispatchResult(Variant(std::move(own)));
    }
    DispatchResult result = onLoop_->invoke(member, kind, args);
    if (!read)
        return result;
    if (named(member, u"GetConnection"_s)) {
        // Opened for this page alone: beside the loop it is handed over;
        // from a worker process the page opens its own on the file the
        // server found it may open (the server's is let go).
        if (const ConnectionPtr connection = handedOver<Connection>(result))
            return DispatchResult(Variant(database_.adopt(connection)));
        if (isA(result, u"Connection"_s) && args.size() == 1)
            return database_.openConnection(textOf(args[0]));
    } else if (named(member, u"OVDatabase"_s) && isA(result, u"OVdb"_s)) {
        // Called or read: the page's own gateway in place of the loop's.
        if (DispatchPtr own = database_.dataStore())
            return DispatchResult(Variant(std::move(own)));
    }
    return result;
}

} // namespace ov
