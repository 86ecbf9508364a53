#include "server/host/maintenance/KeptWritesReplay.h"

#include "server/datastore/Connection.h"
#include "server/services/KeptJournal.h"
#include "server/sessions/KeptBillWrites.h"
#include "server/sessions/ServerContext.h"

namespace ov {

using namespace Qt::StringLiterals;

std::optional<QString> KeptWritesReplay::run(const QString& journalPath)
{
    KeptWrites& kept = context_.keptWrites;
    kept.setJournal(journalPath);
    if (!kept.journal()->exists())
        return std::nullopt;
    return writeAll(journalPath);
}

std::optional<QString> KeptWritesReplay::writeAll(const QString& journalPath)
{
    const Expected<KeptJournal::Contents> contents = KeptJournal::read(journalPath);
    if (!contents)
        return contents.error().description + u" The start ends and changes nothing."_s;
    if (contents->droppedBytes > 0)
        context_.report(u"Server"_s, u"The last %1 bytes of %2 hold no whole kept write (cut off as it was written, "
                                     u"before its station was told); the whole ones before them are written."_s
                                         .arg(contents->droppedBytes)
                                         .arg(journalPath));
    // All of them or none: a journal is never written into another database.
    for (const KeptWrite& write : contents->writes)
        if (const Expected<void> ours = bills_.belongs(write); !ours)
            return u"%1 holds money of another database file (%2: %3). The start ends and changes nothing; put "
                   u"back the database it belongs to, or move the file aside."_s
                .arg(journalPath, write.what, ours.error().description);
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

} // namespace ov
