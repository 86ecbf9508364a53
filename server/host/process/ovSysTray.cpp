/*
 * Links the hub and whatever listens to the two signals. The hub is held weakly and locked for
 * each call, so once it is gone Attach does nothing.
 */
#include "server/host/process/ovSysTray.h"

#include "server/hub/OVWorkstations.h"
#include "server/sessions/ServerContext.h"

namespace ov {

using namespace Qt::StringLiterals;

const MemberTable<ovSysTray>& ovSysTray::members()
{
    static const MemberTable<ovSysTray> table = [] {
        MemberTable<ovSysTray> t(u"ovSysTray"_s);
        t.method(u"StatusChanged"_s, &ovSysTray::StatusChanged)
            .method(u"StopServer"_s, &ovSysTray::StopServer)
            .method(u"Attach"_s, &ovSysTray::Attach);
        return t;
    }();
    return table;
}

void ovSysTray::StatusChanged()
{
    emit ServerStatusChanged();
}

void ovSysTray::StopServer()
{
    // Emitted first and without asking for the hub, so listeners hear of the stop even when no hub
    // is left.
    emit ServerDown();
    if (const auto hub = hub_.lock())
        hub->CloseServer();
}

void ovSysTray::Attach()
{
    if (const auto hub = hub_.lock())
        hub->context().consoles.ConnectSysTray(shared_from_this());
}

} // namespace ov
