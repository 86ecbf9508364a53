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
    hold_.onBillGone([this](const Failure& why) { billGone(why); });
}

DatabaseFileWatch::~DatabaseFileWatch()
{
    hold_.watchFile({});
    hold_.onBillGone({});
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
    // What was written to the file stays with it, not in the log at the path,
    // where the next start would read it into the file that is there now.
    connection_.checkpointIntoOpenFile();
    sayHeld(*left + QStringLiteral(": the server writes nothing more to the file it opened."));
    return true;
}

void DatabaseFileWatch::billGone(const Failure& why)
{
    sayHeld(QStringLiteral("%1 The database file %2 is not the one the server wrote its bills to (copied over, "
                           "restored, or rows deleted from outside): the server writes nothing more to it.")
                .arg(why.description, connection_.connectionString()));
}

void DatabaseFileWatch::sayHeld(const QString& what)
{
    const KeptJournal* journal = context_.keptWrites.journal();
    const QString text = QStringLiteral("%1 Bills and charges are kept in %2 for the next start, and logons are "
                                        "refused. Stop the server and put the database file back.")
                             .arg(what, journal ? journal->path() : QStringLiteral("memory"));
    context_.report(QStringLiteral("Server"), text);
    context_.consoles.ServerAlert(text);
}

} // namespace ov
