#include "server/host/timers/DatabaseFileWatch.h"

#include "server/datastore/Connection.h"
#include "server/sessions/ConnectionHold.h"
#include "server/sessions/ServerContext.h"

namespace ov {

namespace {
// The engine's "unable to open the database file": a store that takes no writes.
constexpr int CannotOpen = 14;
} // namespace

DatabaseFileWatch::DatabaseFileWatch(ServerContext& context, Connection& connection, ConnectionHold& hold)
    : context_(context), connection_(connection), hold_(hold)
{
    hold_.watchFile([this] { return check(); });
}

DatabaseFileWatch::~DatabaseFileWatch()
{
    hold_.watchFile({});
}

bool DatabaseFileWatch::check()
{
    if (lost_)
        return true;
    const std::optional<QString> left = connection_.fileLeftItsPath();
    if (!left)
        return false;
    lost_ = true;
    hold_.keepHeld(Failure{CannotOpen, QStringLiteral("Orvane.Connection"), *left});
    const KeptJournal* journal = context_.keptWrites.journal();
    const QString text = QStringLiteral("%1: the server writes nothing more to the file it opened. Bills and charges "
                                        "are kept in %2 for the next start, and logons are refused. Stop the server "
                                        "and put the database file back.")
                             .arg(*left, journal ? journal->path() : QStringLiteral("memory"));
    context_.report(QStringLiteral("Server"), text);
    context_.consoles.ServerAlert(text);
    return true;
}

} // namespace ov
