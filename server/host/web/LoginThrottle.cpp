#include "server/host/web/LoginThrottle.h"

#include "common/automation/Clock.h"

#include <algorithm>
#include <iterator>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

constexpr qint64 MsPerSecond = 1000;

} // namespace

LoginThrottle::LoginThrottle(const Clock& clock, Log log) : clock_(clock), log_(std::move(log)) {}

bool LoginThrottle::refuses(const QHostAddress& from)
{
    const auto found = records_.constFind(keyOf(from));
    if (found == records_.constEnd())
        return false;
    const qint64 now = clock_.elapsedMs();
    if (now < found->backOffUntil)
        return true;
    const int recentFailures = now - found->windowStart < WindowMs ? found->failures : 0;
    return recentFailures + found->checking >= Allowance;
}

void LoginThrottle::checkStarted(const QHostAddress& from)
{
    ++recordOf(keyOf(from)).checking;
}

void LoginThrottle::checkEnded(const QHostAddress& from)
{
    const auto found = records_.find(keyOf(from));
    if (found == records_.end() || found->checking == 0)
        return;
    // An address that only ever checked right passwords leaves nothing behind.
    if (--found->checking == 0 && found->failures == 0 && found->nextBackOffMs == FirstBackOffMs)
        records_.erase(found);
}

void LoginThrottle::failed(const QHostAddress& from)
{
    const QString key = keyOf(from);
    Record& record = recordOf(key);
    const qint64 now = clock_.elapsedMs();
    if (quiet(record, now))
        record.nextBackOffMs = FirstBackOffMs;
    if (now - record.windowStart >= WindowMs) {
        record.windowStart = now;
        record.failures = 0;
    }
    record.lastFailure = now;
    if (++record.failures >= Allowance)
        backOff(key, record, now);
}

void LoginThrottle::succeeded(const QHostAddress& from)
{
    const auto found = records_.find(keyOf(from));
    if (found == records_.end())
        return;
    if (found->checking > 0) {
        // Its other checks still count; what went wrong before is over.
        found->failures = 0;
        found->nextBackOffMs = FirstBackOffMs;
        return;
    }
    records_.erase(found);
}

QString LoginThrottle::keyOf(const QHostAddress& from)
{
    // An IPv4 client seen through an IPv6 socket is the same client.
    bool isIpv4 = false;
    const quint32 ipv4 = from.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : from.toString();
}

LoginThrottle::Record& LoginThrottle::recordOf(const QString& key)
{
    auto found = records_.find(key);
    if (found != records_.end())
        return *found;
    if (records_.size() >= MostAddresses)
        makeRoom();
    return *records_.insert(key, Record{});
}

bool LoginThrottle::quiet(const Record& record, qint64 now)
{
    return now >= record.backOffUntil && now - record.lastFailure >= LongestBackOffMs;
}

bool LoginThrottle::forgettable(const Record& record, qint64 now)
{
    return record.checking == 0 && quiet(record, now);
}

void LoginThrottle::makeRoom()
{
    const qint64 now = clock_.elapsedMs();
    for (auto it = records_.begin(); it != records_.end();)
        it = forgettable(*it, now) ? records_.erase(it) : std::next(it);
    if (records_.size() < MostAddresses)
        return;
    // All recent: the one quiet longest, without a check running, goes.
    auto oldest = records_.end();
    for (auto it = records_.begin(); it != records_.end(); ++it)
        if (it->checking == 0 && (oldest == records_.end() || it->lastFailure < oldest->lastFailure))
            oldest = it;
    if (oldest != records_.end())
        records_.erase(oldest);
}

void LoginThrottle::backOff(const QString& key, Record& record, qint64 now)
{
    const qint64 length = record.nextBackOffMs;
    record.backOffUntil = now + length;
    record.nextBackOffMs = std::min(length * 2, LongestBackOffMs);
    record.failures = 0;
    record.windowStart = now;
    if (log_)
        log_(u"Web pages: %1 wrong passwords from %2; its logins are refused unchecked for %3 seconds."_s.arg(Allowance)
                 .arg(key)
                 .arg(length / MsPerSecond));
}

} // namespace ov
