#pragma once

#include "common/automation/Expected.h"
#include "server/services/KeptJournal.h"
#include "server/services/KeptWrite.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace ov {

struct ServerContext;

// The writes of money that the store could not take, kept in the order they
// came and written again, in that order, once the store takes writes. Each is
// in the journal beside the database before the caller goes on (so before its
// station is answered); the journal goes once all of them are written, and a
// start writes what a stopped or killed run left in it before anything else.
// While any waits, the store is held (StoreHold): a new write waits behind
// them at once, without trying the store, and every other write of the store
// is refused. Each is reported on standard error (and to the event log when it
// can take it) when it is kept and again when it is written.
class KeptWrites {
public:
    // How often the store is tried again while writes wait: each try may wait
    // the store's short busy time on the event loop.
    static constexpr int RetryMs = 3000;

    explicit KeptWrites(const ServerContext& context) : context_(context) {}
    KeptWrites(const KeptWrites&) = delete;
    KeptWrites& operator=(const KeptWrites&) = delete;

    // Where the kept writes go on disk; without one they are kept in memory only.
    void setJournal(const QString& path);
    const KeptJournal* journal() const { return journal_.get(); }

    // Writes it now when nothing waits; keeps it when something waits or the
    // store cannot take it. The failure comes back only when the write failed
    // for a fault of its own and was not kept.
    Expected<void> write(KeptWrite write);
    // The writes a journal holds, as they were kept (the replace rule applied
    // in their order), each to be written to `target`; they are in the journal
    // already. Then a retry: true when all of them are written.
    bool resume(std::vector<KeptWrite> writes, KeptWriteTarget& target);
    // Writes what waits, in order, until the store refuses one; true when
    // nothing waits any more. A write that fails for a fault of its own is
    // reported in full and given up, so that it does not stop the others.
    bool retry();
    // Once a second: a retry while writes wait and RetryMs passed since the
    // last try (however many seconds a catch-up runs at once).
    void second();

    bool empty() const { return waiting_.empty(); }
    std::size_t size() const { return waiting_.size(); }
    // Why the store refused the last write it refused.
    QString reason() const;
    // What waits, one line for each key: the last write of it.
    QStringList unwritten() const;
    // At the stop: every unwritten one in full on standard error, and where it is kept.
    void reportUnwritten() const;

private:
    void keep(KeptWrite write, const Failure& why);
    void enqueue(KeptWrite write);
    bool replaceWaiting(KeptWrite& write);
    void sayKept(const KeptWrite& write) const;
    void keepOnDisk(const KeptWrite& write);
    void sayWritten(const KeptWrite& done, const Expected<void>& written) const;
    void allWritten();

    const ServerContext& context_;
    std::deque<KeptWrite> waiting_;
    Failure why_;
    QElapsedTimer sinceTry_;
    bool retrying_ = false;
    std::unique_ptr<KeptJournal> journal_;
    // A write that the journal refused: those are in memory only.
    bool notOnDisk_ = false;
};

} // namespace ov
