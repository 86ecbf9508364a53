#include "server/host/maintenance/KeptWritesReplay.h"

#include "server/datastore/Connection.h"
#include "server/datastore/StoreError.h"
#include "server/sessions/KeptBillWrites.h"
#include "server/sessions/ServerContext.h"

#include <QHash>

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

// A bill the file does not hold as its own (a backup copied over it, a row
// changed from outside) is set aside, said in full, for the desk; the rest is
// written. A journal none of whose bills the file holds is another file's:
// the start ends and changes nothing. A file that cannot be read ends it too.
std::optional<QString> KeptWritesReplay::writeAll(const QString& journalPath)
{
    const Expected<KeptJournal::Contents> read = KeptJournal::read(journalPath);
    if (!read)
        return read.error().description + u" The start ends and changes nothing."_s;
    KeptJournal::Contents contents = *read;
    std::vector<KeptWrite> others;
    QStringList whyNot;
    QHash<QString, int> saidAt;
    std::vector<KeptWrite> ours;
    for (KeptWrite& write : contents.writes) {
        const Expected<void> belongs = bills_.belongs(write);
        if (belongs) {
            ours.push_back(std::move(write));
            continue;
        }
        if (belongs.error().code != StoreErrors::NoCurrentRecord)
            return u"%1 cannot be checked against the database (%2). The start ends and changes nothing; the kept "
                   u"bills stay in %1. Repair the database file or put a sound copy of it in its place, and start "
                   u"again."_s.arg(journalPath, belongs.error().description);
        // A bill once, as its last record stands.
        const QString said = u"%1: %2"_s.arg(write.what, belongs.error().description);
        if (const auto at = saidAt.constFind(write.key); at != saidAt.constEnd()) {
            whyNot[*at] = said;
        } else {
            saidAt.insert(write.key, int(whyNot.size()));
            whyNot << said;
        }
        others.push_back(std::move(write));
    }
    if (ours.empty() && !others.empty())
        return u"None of the bills in %1 is in the database as its own (%2). The start ends and changes nothing. If "
               u"another database file is the one they were written to, put it back and start again. If this file "
               u"is the cafe's database, move %1 away (keep it): its bills are then entered at the desk, each as "
               u"said here."_s.arg(journalPath, whyNot.join(u"; "_s));
    contents.writes = std::move(ours);
    if (!others.empty())
        if (std::optional<QString> failure = setAsideOthers(journalPath, others, whyNot))
            return failure;
    if (contents.lostWrites)
        sayLostWrites(journalPath);
    if (!contents.currentForm || !contents.damage.empty() || !others.empty() || contents.lostWrites)
        if (std::optional<QString> failure = beginAfresh(journalPath, contents))
            return failure;
    const int busyBefore = Connection::LoopBusyTimeoutMs;
    connection_.setBusyTimeout(PatienceMs);
    const bool written = context_.keptWrites.resume(contents.writes, bills_);
    connection_.setBusyTimeout(busyBefore);
    if (!written)
        return u"%1 kept write(s) of %2 could not be written (%3): %4. The start ends before it settles anything; "
               u"they stay in %2: start again once the store takes writes."_s
            .arg(context_.keptWrites.size())
            .arg(journalPath, context_.keptWrites.reason(), context_.keptWrites.unwritten().join(u"; "_s));
    return std::nullopt;
}

// In a file of their own, before the journal begins afresh without them, and
// said before that too: a start cut in between sets aside the same file again
// and says it again, never loses it.
std::optional<QString> KeptWritesReplay::setAsideOthers(const QString& journalPath, const std::vector<KeptWrite>& others,
                                                        const QStringList& whyNot)
{
    const Expected<QString> file = KeptJournal::setAsideWrites(journalPath, others);
    if (!file)
        return u"%1 holds bills the database does not hold as its own, and they cannot be set aside: %2 The start "
               u"ends and changes nothing."_s.arg(journalPath, file.error().description);
    for (const QString& each : whyNot)
        context_.report(u"Server"_s, u"%1 It is not written into this database: it is kept in %2. Enter it at the "
                                     u"desk."_s.arg(each, *file));
    return std::nullopt;
}

// The damaged bytes into a file of their own, the whole records into a fresh
// journal of the current form in its place: what this run keeps later is
// appended after whole records only.
std::optional<QString> KeptWritesReplay::beginAfresh(const QString& journalPath, const KeptJournal::Contents& contents)
{
    if (!contents.damage.empty()) {
        const Expected<QString> file = KeptJournal::setAside(journalPath, contents.damage);
        if (!file)
            return u"%1 holds damaged bytes that cannot be set aside: %2 The start ends and changes nothing."_s.arg(
                journalPath, file.error().description);
        sayDamage(journalPath, contents, *file);
    }
    if (const Expected<void> fresh = KeptJournal::rewrite(journalPath, contents.writes); !fresh)
        return u"%1 cannot begin afresh: %2 The start ends; its writes are still in it."_s.arg(
            journalPath, fresh.error().description);
    return std::nullopt;
}

// The last run kept a bill's later minutes or its finish in memory only (the
// disk full past the room set aside) and ended without saying them.
void KeptWritesReplay::sayLostWrites(const QString& journalPath)
{
    context_.report(u"Server"_s, u"The last run could not keep every money write in %1 (the disk was full past the "
                                 u"room set aside) and did not stop in order: the bills there are written as it holds "
                                 u"them, and what was charged after that is in neither the database nor that file. "
                                 u"Compare each station's last bill with what its customer was shown, and enter the "
                                 u"difference at the desk."_s.arg(journalPath));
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
