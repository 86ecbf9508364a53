#include "server/services/KeptWrites.h"

#include "server/services/StoreHold.h"
#include "server/sessions/ServerContext.h"

#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ov {

namespace {

QString reasonOf(const Failure& failure)
{
    return failure.description.isEmpty() ? failure.toString() : failure.description;
}

} // namespace

void KeptWrites::setJournal(const QString& path)
{
    journal_ = std::make_unique<KeptJournal>(path);
}

Expected<void> KeptWrites::write(KeptWrite write)
{
    if (!waiting_.empty()) {
        // Behind what waits, without trying the store: it would only be refused.
        write.keptAt = QDateTime::currentDateTimeUtc();
        write.reason = reasonOf(why_);
        keepOnDisk(write);
        enqueue(std::move(write));
        return {};
    }
    // A file deleted or replaced since the last minute: the hold it brings
    // refuses the write below, which is then kept.
    context_.storeHold->fileLeftItsPath();
    const Expected<void> written = write.run();
    if (written || !context_.storeHold->cannotWrite(written.error()))
        return written;
    keep(std::move(write), written.error());
    return {};
}

void KeptWrites::keep(KeptWrite write, const Failure& why)
{
    why_ = why;
    sinceTry_.start();
    context_.storeHold->hold(why);
    write.keptAt = QDateTime::currentDateTimeUtc();
    write.reason = reasonOf(why);
    keepOnDisk(write);
    enqueue(std::move(write));
}

void KeptWrites::enqueue(KeptWrite write)
{
    if (replaceWaiting(write))
        return;
    sayKept(write);
    waiting_.push_back(std::move(write));
}

// On disk before the caller goes on: what the station is told next is there.
void KeptWrites::keepOnDisk(const KeptWrite& write)
{
    if (!journal_)
        return;
    const Expected<void> appended = journal_->append(write);
    if (appended)
        return;
    notOnDisk_ = true;
    context_.report(write.source, write.what + QStringLiteral(" is kept in memory only: %1").arg(reasonOf(appended.error())));
}

// Only the last write of the key may be replaced: nothing of the key follows it.
// It keeps the place and the time of the first.
bool KeptWrites::replaceWaiting(KeptWrite& write)
{
    if (!write.replaceable)
        return false;
    for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it) {
        if (it->key != write.key)
            continue;
        if (!it->replaceable)
            return false;
        write.keptAt = it->keptAt;
        write.reason = it->reason;
        *it = std::move(write);
        return true;
    }
    return false;
}

bool KeptWrites::resume(std::vector<KeptWrite> writes, KeptWriteTarget& target)
{
    for (KeptWrite& write : writes) {
        write.target = &target;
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
        if (!written && store.cannotWrite(written.error())) {
            why_ = written.error();
            store.hold(why_);
            break;
        }
        const KeptWrite done = std::move(waiting_.front());
        waiting_.pop_front();
        sayWritten(done, written);
    }
    retrying_ = false;
    if (waiting_.empty())
        allWritten();
    return waiting_.empty();
}

void KeptWrites::sayWritten(const KeptWrite& done, const Expected<void>& written) const
{
    const QString kept = done.keptAt.isValid()
                             ? QStringLiteral(" It was kept from %1 (%2).")
                                   .arg(done.keptAt.toLocalTime().toString(Qt::ISODate), done.reason)
                             : QString();
    if (written)
        context_.report(done.source, done.what + QStringLiteral(" is written now.") + kept);
    else
        context_.report(done.source, done.what
                                         + QStringLiteral(" could not be written (%1) and is given up: enter it at "
                                                          "the desk.")
                                               .arg(reasonOf(written.error()))
                                         + kept);
}

// Nothing waits: the journal has nothing more to keep.
void KeptWrites::allWritten()
{
    notOnDisk_ = false;
    if (!journal_ || !journal_->exists())
        return;
    if (const Expected<void> removed = journal_->remove(); !removed)
        context_.report(QStringLiteral("Server"), reasonOf(removed.error()));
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

QStringList KeptWrites::unwritten() const
{
    QStringList lines;
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        const bool later = std::any_of(std::next(it), waiting_.end(), [&](const KeptWrite& w) { return w.key == it->key; });
        if (!later)
            lines << it->what;
    }
    return lines;
}

// The event log is in the store that took no writes: standard error only.
void KeptWrites::reportUnwritten() const
{
    const bool onDisk = journal_ && !notOnDisk_;
    const QString where = onDisk ? QStringLiteral("It is kept in %1 and written when the server starts again.")
                                       .arg(journal_->path())
                                 : QStringLiteral("Enter it at the desk.");
    for (const QString& line : unwritten())
        std::fprintf(stderr, "%s was not written: the store took no writes until the server stopped (%s). %s\n",
                     qPrintable(line), qPrintable(reasonOf(why_)), qPrintable(where));
    if (onDisk && !waiting_.empty())
        std::fprintf(stderr, "%zu kept write(s) wait in %s: the next start writes them before it settles anything.\n",
                     waiting_.size(), qPrintable(journal_->path()));
}

void KeptWrites::sayKept(const KeptWrite& write) const
{
    context_.report(write.source, write.what + QStringLiteral(" could not be written (%1); it is kept and written "
                                                              "when the store takes writes again.")
                                                   .arg(write.reason));
}

} // namespace ov
