#include "server/services/KeptWrites.h"

#include "server/services/StoreHold.h"
#include "server/sessions/ServerContext.h"

#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ov {

namespace {

// The engine's code for a lock another connection holds.
constexpr int EngineBusy = 5;

// A lock says what was locked and by whom, beside the engine's words.
QString reasonOf(const Failure& failure)
{
    const QString said = failure.description.isEmpty() ? failure.toString() : failure.description;
    if ((failure.code & 0xff) != EngineBusy)
        return said;
    return QStringLiteral("%1: another connection to the database file (another program's, or a page's) held its "
                          "write lock past the server's wait for it")
        .arg(said);
}

// A write that is a kept write already.
class ReadyWrite final : public MoneyWrite {
public:
    explicit ReadyWrite(KeptWrite write) : write_(std::move(write)) {}
    Expected<void> writeNow() override { return write_.run(); }
    KeptWrite kept() const override { return write_; }

private:
    KeptWrite write_;
};

} // namespace

void KeptWrites::setJournal(const QString& path)
{
    journal_ = std::make_unique<KeptJournal>(path);
}

void KeptWrites::prepareJournal()
{
    if (!journal_)
        return;
    if (const Expected<void> room = journal_->setAsideRoom(); !room)
        context_.report(QStringLiteral("Server"),
                        reasonOf(room.error())
                            + QStringLiteral(" Money that the store cannot take may find no room on the disk either."));
}

void KeptWrites::removeEmptyJournal()
{
    if (!journal_ || !waiting_.empty() || !journal_->exists() || journal_->holdsWrites())
        return;
    if (const Expected<void> removed = journal_->remove(); !removed)
        context_.report(QStringLiteral("Server"), reasonOf(removed.error()));
}

Expected<void> KeptWrites::write(KeptWrite write)
{
    ReadyWrite ready(std::move(write));
    return this->write(ready);
}

Expected<void> KeptWrites::write(MoneyWrite& money)
{
    if (!waiting_.empty()) {
        // Behind what waits, without trying the store: it would only be refused.
        KeptWrite write = money.kept();
        write.keptAt = QDateTime::currentDateTimeUtc();
        write.reason = QStringLiteral("it waits behind the money kept before it: %1").arg(reasonOf(why_));
        keepOnDisk(enqueue(std::move(write)));
        return {};
    }
    // A file deleted or replaced since the last minute: the hold it brings
    // refuses the write below, which is then kept.
    context_.storeHold->fileLeftItsPath();
    const Expected<void> written = money.writeNow();
    if (written)
        return written;
    // Whatever refused it (a lock, a full disk, a damaged file, a constraint
    // or trigger another program left), the money is kept and said.
    keep(money.kept(), written.error());
    return {};
}

Expected<void> KeptWrites::keepDurably(KeptWrite write, const Failure& why)
{
    if (!journal_)
        return Unexpected(Failure{why.code, QStringLiteral("Server"),
                                  QStringLiteral("the server keeps no journal of writes beside its database")});
    write.keptAt = QDateTime::currentDateTimeUtc();
    write.reason = waiting_.empty() ? reasonOf(why)
                                    : QStringLiteral("it waits behind the money kept before it: %1").arg(reasonOf(why_));
    waiting_.push_back(std::move(write));
    // A journal made afresh from what waits holds it too: how a full room still takes it.
    Expected<void> appended = journal_->append(waiting_.back());
    if (!appended || journal_->wantsCompaction()) {
        const Expected<void> compacted = compactJournal();
        if (!appended)
            appended = compacted;
    }
    if (!appended) {
        // Neither the append nor the fresh journal took it: the file is as it was without it.
        waiting_.pop_back();
        return Unexpected(appended.error());
    }
    const KeptWrite& kept = waiting_.back();
    inJournal_[kept.key] = {kept.what, true};
    if (waiting_.size() == 1) {
        why_ = why;
        sinceTry_.start();
        context_.storeHold->hold(why);
    }
    sayKept(kept);
    return {};
}

void KeptWrites::keep(KeptWrite write, const Failure& why)
{
    why_ = why;
    sinceTry_.start();
    context_.storeHold->hold(why);
    write.keptAt = QDateTime::currentDateTimeUtc();
    write.reason = reasonOf(why);
    keepOnDisk(enqueue(std::move(write)));
}

const KeptWrite& KeptWrites::enqueue(KeptWrite write)
{
    if (KeptWrite* replaced = replaceWaiting(write))
        return *replaced;
    sayKept(write);
    waiting_.push_back(std::move(write));
    return waiting_.back();
}

// On disk before the caller goes on: what the station is told next is there.
// The write waits already, so a journal made afresh from what waits holds it:
// that is how a full room (a full disk) still takes it, and how a bill's
// older states give their room back once half of it is used.
void KeptWrites::keepOnDisk(const KeptWrite& write)
{
    if (!journal_)
        return;
    Expected<void> appended = journal_->append(write);
    if (!appended || journal_->wantsCompaction()) {
        const Expected<void> compacted = compactJournal();
        if (!appended)
            appended = compacted;
    }
    if (appended) {
        inJournal_[write.key] = {write.what, true};
        return;
    }
    journal_->markLostWrites(); // said by the next start, should this run not stop in order
    if (const auto it = inJournal_.find(write.key); it != inJournal_.end())
        it->last = false;
    context_.report(write.source, write.what + QStringLiteral(" is kept in memory only: %1").arg(reasonOf(appended.error())));
}

Expected<void> KeptWrites::compactJournal()
{
    const Expected<void> compacted = journal_->compact(std::vector<KeptWrite>(waiting_.begin(), waiting_.end()));
    if (compacted)
        for (const KeptWrite& each : waiting_)
            inJournal_[each.key] = {each.what, true};
    return compacted;
}

// Only the last write of the key may be replaced: nothing of the key follows it.
// It keeps the place and the time of the first.
KeptWrite* KeptWrites::replaceWaiting(KeptWrite& write)
{
    if (!write.replaceable)
        return nullptr;
    for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it) {
        if (it->key != write.key)
            continue;
        if (!it->replaceable)
            return nullptr;
        write.keptAt = it->keptAt;
        write.reason = it->reason;
        *it = std::move(write);
        return &*it;
    }
    return nullptr;
}

bool KeptWrites::resume(std::vector<KeptWrite> writes, KeptWriteTarget& target)
{
    for (KeptWrite& write : writes) {
        write.target = &target;
        inJournal_[write.key] = {write.what, true};
        if (!replaceWaiting(write))
            waiting_.push_back(std::move(write));
    }
    if (!waiting_.empty())
        why_ = Failure{0, QString(), waiting_.front().reason};
    return retry();
}

bool KeptWrites::retry()
{
    sinceTry_.start();
    if (waiting_.empty())
        return true;
    StoreHold& store = *context_.storeHold;
    if (retrying_ || store.changeOpen())
        return false;
    retrying_ = true;
    store.release();
    while (!waiting_.empty()) {
        const Expected<void> written = waiting_.front().run();
        if (!written) {
            // Never given up: it waits, in the journal, until the store takes it.
            why_ = written.error();
            store.hold(why_);
            break;
        }
        const KeptWrite done = std::move(waiting_.front());
        waiting_.pop_front();
        if (std::none_of(waiting_.begin(), waiting_.end(), [&](const KeptWrite& w) { return w.key == done.key; }))
            inJournal_.remove(done.key); // what the journal still holds of it is in the store
        sayWritten(done);
    }
    retrying_ = false;
    if (waiting_.empty())
        allWritten();
    return waiting_.empty();
}

// A write the store held already (a journal written again after a kill) was
// not written now: saying so would read as a second charge.
void KeptWrites::sayWritten(const KeptWrite& done) const
{
    if (done.target && done.target->lastFoundInStore())
        return;
    const QString kept = done.keptAt.isValid()
                             ? QStringLiteral(" It was kept from %1 (%2).")
                                   .arg(done.keptAt.toLocalTime().toString(Qt::ISODate), done.reason)
                             : QString();
    context_.report(done.source, done.what + QStringLiteral(" is written now.") + kept);
}

// Nothing waits: the journal has nothing more to keep. One that cannot be
// emptied is harmless: a start writes from it only what is newer than the store.
void KeptWrites::allWritten()
{
    inJournal_.clear();
    if (!journal_ || !journal_->holdsWrites())
        return;
    if (const Expected<void> cleared = journal_->clear(); !cleared)
        context_.report(QStringLiteral("Server"),
                        reasonOf(cleared.error())
                            + QStringLiteral(" Its writes are all in the store: the next start writes from it only "
                                             "what is newer than the store holds."));
}

void KeptWrites::second()
{
    if (waiting_.empty() || (sinceTry_.isValid() && !sinceTry_.hasExpired(RetryMs)))
        return;
    retry();
}

QString KeptWrites::reason() const
{
    return reasonOf(why_);
}

std::vector<const KeptWrite*> KeptWrites::lastOfEachKey() const
{
    std::vector<const KeptWrite*> last;
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        const bool later = std::any_of(std::next(it), waiting_.end(), [&](const KeptWrite& w) { return w.key == it->key; });
        if (!later)
            last.push_back(&*it);
    }
    return last;
}

QStringList KeptWrites::unwritten() const
{
    QStringList lines;
    for (const KeptWrite* last : lastOfEachKey())
        lines << last->what;
    return lines;
}

// Only what is in neither the store nor the journal goes to the desk; a bill
// whose last state the journal could not take is said as the journal holds it.
QString KeptWrites::whereKept(const KeptWrite& last) const
{
    const auto it = journal_ ? inJournal_.find(last.key) : inJournal_.end();
    if (it == inJournal_.end())
        return QStringLiteral("Enter it at the desk.");
    if (it->last)
        return QStringLiteral("It is kept in %1 and written when the server starts again.").arg(journal_->path());
    return QStringLiteral("%1 holds it only as it stood before: %2; the next start writes that. What goes beyond it "
                          "is in neither the store nor that file: enter that at the desk.")
        .arg(journal_->path(), it->what);
}

// The event log is in the store that took no writes: standard error only.
void KeptWrites::reportUnwritten() const
{
    int inJournal = 0;
    for (const KeptWrite* last : lastOfEachKey()) {
        std::fprintf(stderr, "%s was not written: the store took no writes until the server stopped (%s). %s\n",
                     qPrintable(last->what), qPrintable(reasonOf(why_)), qPrintable(whereKept(*last)));
        if (journal_ && inJournal_.contains(last->key))
            ++inJournal;
    }
    if (inJournal > 0)
        std::fprintf(stderr, "%d bill(s) wait in %s as kept write(s): the next start writes them before it settles "
                             "anything.\n",
                     inJournal, qPrintable(journal_->path()));
}

void KeptWrites::sayKept(const KeptWrite& write) const
{
    context_.report(write.source, write.what + QStringLiteral(" could not be written (%1); it is kept and written "
                                                              "when the store takes writes again.")
                                                   .arg(write.reason));
}

} // namespace ov
