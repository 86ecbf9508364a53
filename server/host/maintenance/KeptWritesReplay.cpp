#include "server/host/maintenance/KeptWritesReplay.h"

#include "server/datastore/Connection.h"
#include "server/sessions/KeptBillWrites.h"
#include "server/sessions/ServerContext.h"

namespace ov {

using namespace Qt::StringLiterals;

std::optional<QString> KeptWritesReplay::run(const QString& journalPath)
{
    KeptWrites& kept = context_.keptWrites;
    kept.setJournal(journalPath);
    const Expected<bool> there = KeptJournal::regularOrNothing(journalPath);
    if (!there)
        return there.error().description + u" The start ends and changes nothing; move it away."_s;
    if (*there)
        if (std::optional<QString> failure = writeAll(journalPath))
            return failure;
    kept.prepareJournal();
    return std::nullopt;
}

std::optional<QString> KeptWritesReplay::writeAll(const QString& journalPath)
{
    const Expected<KeptJournal::Contents> contents = KeptJournal::read(journalPath);
    if (!contents)
        return contents.error().description + u" The start ends and changes nothing."_s;
    // All of them or none: a journal is never written into another database.
    for (const KeptWrite& write : contents->writes)
        if (const Expected<void> ours = bills_.belongs(write); !ours)
            return u"%1 holds money of another database file (%2: %3). The start ends and changes nothing; put "
                   u"back the database it belongs to, or move the file aside."_s
                .arg(journalPath, write.what, ours.error().description);
    if (!contents->currentForm || !contents->damage.empty())
        if (std::optional<QString> failure = beginAfresh(journalPath, *contents))
            return failure;
    const int busyBefore = Connection::LoopBusyTimeoutMs;
    connection_.setBusyTimeout(PatienceMs);
    const bool written = context_.keptWrites.resume(contents->writes, bills_);
    connection_.setBusyTimeout(busyBefore);
    if (!written)
        return u"%1 kept write(s) of %2 could not be written (%3): %4. The start ends before it settles anything; "
               u"start again once the store takes writes."_s
            .arg(context_.keptWrites.size())
            .arg(journalPath, context_.keptWrites.reason(), context_.keptWrites.unwritten().join(u"; "_s));
    return std::nullopt;
}

// The damaged bytes into a file of their own, the whole records into a fresh
// journal of the current form in its place: what this run keeps later is
// appended after whole records only.
std::optional<QString> KeptWritesReplay::beginAfresh(const QString& journalPath, const KeptJournal::Contents& contents)
{
    QString setAside;
    if (!contents.damage.empty()) {
        const Expected<QString> file = KeptJournal::setAside(journalPath, contents.damage);
        if (!file)
            return u"%1 holds damaged bytes that cannot be set aside: %2 The start ends and changes nothing."_s.arg(
                journalPath, file.error().description);
        setAside = *file;
    }
    if (const Expected<void> fresh = KeptJournal::rewrite(journalPath, contents.writes); !fresh)
        return u"%1 cannot begin afresh: %2 The start ends; its writes are still in it."_s.arg(
            journalPath, fresh.error().description);
    if (!setAside.isEmpty())
        sayDamage(journalPath, contents, setAside);
    return std::nullopt;
}

// What was set aside, as it stands: where it was, and what of a station's
// record it still reads.
void KeptWritesReplay::sayDamage(const QString& journalPath, const KeptJournal::Contents& contents,
                                 const QString& setAside)
{
    QStringList where;
    QStringList reads;
    for (const KeptJournal::Damage& each : contents.damage) {
        where << u"bytes %1 to %2"_s.arg(each.offset).arg(each.offset + each.bytes.size() - 1);
        for (const QString& read : each.reads)
            reads << u"\"%1\""_s.arg(read);
    }
    const QString readable = reads.isEmpty() ? u"None of them reads as a station's kept write."_s
                                             : u"As they stand they read: %1."_s.arg(reads.join(u"; "_s));
    context_.report(u"Server"_s, u"%1 held %2 damaged byte(s) that are no whole kept write (%3). They are set aside "
                                 u"in %4; the %5 whole kept write(s) of the file stay in a fresh one at its path, written first. %6"_s
                                     .arg(journalPath)
                                     .arg(contents.droppedBytes)
                                     .arg(where.join(u", "_s), setAside)
                                     .arg(contents.writes.size())
                                     .arg(readable));
}

} // namespace ov
