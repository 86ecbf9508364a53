#pragma once

#include "common/automation/Expected.h"
#include "server/services/KeptJournal.h"
#include "server/services/KeptWrite.h"

#include <QElapsedTimer>
#include <QHash>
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
// station is answered); the journal is emptied once all of them are written
// (and removed at an orderly stop), and a start writes what a stopped or
// killed run left in it before anything else.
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
    // The journal made ready for the run, with room set aside for its
    // writes; what fails is said, and the run goes on.
    void prepareJournal();
    // At an orderly stop: a journal that holds no write goes.
    void removeEmptyJournal();

    // Writes it now when nothing waits; keeps it when something waits or the
    // store refuses it, for any reason (a lock, a full disk, a damaged file, a
    // constraint or trigger another program left): money is never dropped.
    Expected<void> write(KeptWrite write);
    // The same for a write made into a kept one only when it must be kept.
    Expected<void> write(MoneyWrite& write);
    // Keeps a write that the store cannot take now (`why`) for a caller that
    // is answered only once it is on disk: it waits behind what waits, as any
    // kept write, but one the journal cannot take is not kept at all, and the
    // failure says why. Without a journal nothing is kept.
    Expected<void> keepDurably(KeptWrite write, const Failure& why);
    // The writes a journal holds, as they were kept (the replace rule applied
    // in their order), each to be written to `target`; they are in the journal
    // already. Then a retry: true when all of them are written.
    bool resume(std::vector<KeptWrite> writes, KeptWriteTarget& target);
    // Writes what waits, in order, until the store refuses one; true when
    // nothing waits any more. Whatever refuses a write, it is never given up:
    // it waits, the store held, until the store takes it.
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
    // At the stop: every unwritten one in full on standard error, and where
    // it is kept: the journal, or, for what it could not take, the desk.
    void reportUnwritten() const;

private:
    void keep(KeptWrite write, const Failure& why);
    // The write as it waits now (a bill's earlier state it replaced, or the last).
    const KeptWrite& enqueue(KeptWrite write);
    KeptWrite* replaceWaiting(KeptWrite& write);
    // The journal made afresh from what waits.
    Expected<void> compactJournal();
    void sayKept(const KeptWrite& write) const;
    void keepOnDisk(const KeptWrite& write);
    void sayWritten(const KeptWrite& done) const;
    void allWritten();
    std::vector<const KeptWrite*> lastOfEachKey() const;
    QString whereKept(const KeptWrite& last) const;

    const ServerContext& context_;
    std::deque<KeptWrite> waiting_;
    Failure why_;
    QElapsedTimer sinceTry_;
    bool retrying_ = false;
    std::unique_ptr<KeptJournal> journal_;
    // What the journal holds of a waiting key: the text of its last record
    // there, and whether that is the key's last write (the journal took it).
    struct InJournal {
        QString what;
        bool last = false;
    };
    QHash<QString, InJournal> inJournal_;
};

} // namespace ov
