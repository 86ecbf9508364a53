/*
 * Stops the writing for good once the database file has left its path or a money write shows that
 * the file is damaged or not the server's own. The hold calls in through two callbacks, one to
 * check the path and one to report a failure; each way ends in sayHeld, which tells the log and
 * the consoles.
 */
#include "server/host/timers/DatabaseFileWatch.h"

#include "server/datastore/Connection.h"
#include "server/datastore/StoreError.h"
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
    hold_.onHeldForGood([this](const Failure& why) { heldForGood(why); });
}

DatabaseFileWatch::~DatabaseFileWatch()
{
    // The callbacks capture this object, so they are emptied before it goes; the hold must still
    // exist at that point.
    hold_.watchFile({});
    hold_.onHeldForGood({});
}

bool DatabaseFileWatch::check()
{
    // Never reset: a file put back at the path while the server runs does not resume the writing,
    // and the alert is not repeated.
    if (lost_)
        return true;
    const std::optional<QString> left = connection_.fileLeftItsPath();
    // No text means that the file is still in place; otherwise the text says what happened and
    // serves both the failure and the alert.
    if (!left)
        return false;
    lost_ = true;
    hold_.keepHeld(Failure{CannotOpen, QStringLiteral("Orvane.Connection"), *left});
    // What was written to the file stays with it, not in the log at the path,
    // where the next start would read it into the file that is there now.
    connection_.checkpointIntoOpenFile();
    sayHeld(*left + QStringLiteral(": the server writes nothing more to the file it opened."),
            QStringLiteral("Stop the server, put the database file back, and start it again: the start writes the "
                           "kept bills."));
    return true;
}

void DatabaseFileWatch::heldForGood(const Failure& why)
{
    const QString file = connection_.connectionString();
    // The advice differs: a damaged file must be repaired or replaced before the restart, while a
    // wrong one needs only the restart.
    if (StoreErrors::fileDamaged(why)) {
        sayHeld(QStringLiteral("The database file %1 is damaged (%2): the server writes nothing more to it.")
                    .arg(file, why.description),
                QStringLiteral("Stop the server, repair the file or put a sound copy of it in its place, and start "
                               "it again: the start writes the kept bills that file holds."));
        return;
    }
    sayHeld(QStringLiteral("%1 The database file %2 is not the one the server wrote this bill to (a backup copied "
                           "over it, or its rows changed from outside): the server writes nothing more to it.")
                .arg(why.description, file),
            QStringLiteral("Stop the server and start it again: the start writes each kept bill the file holds as "
                           "its own, and sets the others aside, each said in full, for the desk to enter."));
}

void DatabaseFileWatch::sayHeld(const QString& what, const QString& action)
{
    // Without a journal there is no path to name, so the text says that the bills are kept in
    // memory only.
    const KeptJournal* journal = context_.keptWrites.journal();
    const QString text = QStringLiteral("%1 Bills and charges are kept in %2 and logons are refused. %3")
                             .arg(what, journal ? journal->path() : QStringLiteral("memory only"), action);
    context_.report(QStringLiteral("Server"), text);
    context_.consoles.ServerAlert(text);
}

} // namespace ov
