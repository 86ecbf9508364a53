#include "server/services/KeptWrites.h"

#include "server/services/StoreHold.h"
#include "server/sessions/ServerContext.h"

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

Expected<void> KeptWrites::write(KeptWrite write)
{
    if (!waiting_.empty()) {
        // Behind what waits, without trying the store: it would only be refused.
        if (!replaceWaiting(write)) {
            sayKept(write);
            waiting_.push_back(std::move(write));
        }
        return {};
    }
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
    sayKept(write);
    waiting_.push_back(std::move(write));
}

// Only the last write of the key may be replaced: nothing of the key follows it.
bool KeptWrites::replaceWaiting(KeptWrite& write)
{
    if (!write.replaceable)
        return false;
    for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it) {
        if (it->key != write.key)
            continue;
        if (!it->replaceable)
            return false;
        *it = std::move(write);
        return true;
    }
    return false;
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
        if (written)
            context_.report(done.source, done.what + QStringLiteral(" is written now."));
        else
            context_.report(done.source, done.what + QStringLiteral(" could not be written (%1) and is given up: enter it at "
                                                        "the desk.")
                                             .arg(reasonOf(written.error())));
    }
    retrying_ = false;
    return waiting_.empty();
}

void KeptWrites::second()
{
    if (waiting_.empty() || (sinceTry_.isValid() && !sinceTry_.hasExpired(RetryMs)))
        return;
    retry();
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
    for (const QString& line : unwritten())
        std::fprintf(stderr, "%s was not written: the store took no writes until the server stopped (%s). Enter it "
                             "at the desk.\n",
                     qPrintable(line), qPrintable(reasonOf(why_)));
}

void KeptWrites::sayKept(const KeptWrite& write) const
{
    context_.report(write.source, write.what + QStringLiteral(" could not be written (%1); it is kept and written "
                                                              "when the store takes writes again.")
                                                   .arg(reasonOf(why_)));
}

} // namespace ov
