/*
 * Hands open connections from one page to a later one by file name. take removes the entry and
 * keep appends it again, so the vector's order is the order of last use without any time being
 * stored.
 */
#include "server/host/pages/engine/KeptConnections.h"

#include "server/datastore/PageConnectionReset.h"

#include <algorithm>

namespace ov {

namespace {

// Open on the file its name gave when it was opened, with the same settings.
bool stillAsOpened(Connection& connection, const QString& file, const QString& settings)
{
    return connection.isOpenOn(file) && PageConnectionReset::settingsOf(connection) == settings;
}

} // namespace

std::vector<KeptConnections::Entry>::iterator KeptConnections::find(const QString& file)
{
    return std::find_if(kept_.begin(), kept_.end(), [&](const Entry& e) { return e.file == file; });
}

std::optional<KeptConnections::Kept> KeptConnections::take(const QString& file)
{
    const auto found = find(file);
    if (found == kept_.end())
        return std::nullopt;
    Kept kept = std::move(found->kept);
    // Erased before the check, so a connection that no longer fits leaves the list as well and is
    // closed below.
    kept_.erase(found);
    if (stillAsOpened(*kept.connection, file, kept.settings))
        return kept;
    kept.connection->close();
    return std::nullopt;
}

bool KeptConnections::keep(const QString& file, Kept kept)
{
    // The connection already kept stays; the one passed in is not closed here.
    if (find(file) != kept_.end())
        return false;
    kept_.push_back({file, std::move(kept)});
    // Appending comes first, so the list briefly holds Bound + 1: a fifth file closes the entry at
    // the front, the one unused longest.
    if (kept_.size() > std::size_t{Bound}) {
        kept_.front().kept.connection->close();
        kept_.erase(kept_.begin());
    }
    return true;
}

void KeptConnections::drop(const QString& file)
{
    const auto found = find(file);
    if (found == kept_.end())
        return;
    found->kept.connection->close();
    kept_.erase(found);
}

void KeptConnections::closeAll()
{
    for (const Entry& entry : kept_)
        entry.kept.connection->close();
    kept_.clear();
}

} // namespace ov
