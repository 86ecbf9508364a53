/*
 * Decides which page failures get a line of their own and which are only counted. Each page has
 * its own minute in minutes_, started by a failure in report; a minute leaves the table once it is
 * over, through report or due, or at once through remaining. The mutex covers the whole of each
 * pass, so a count is handed out once.
 */
#include "server/host/pages/workers/PageFailureLog.h"

#include "common/automation/Clock.h"

namespace ov {

using namespace Qt::StringLiterals;

PageFailureLog::PageFailureLog(Clock clock) : clock_(std::move(clock))
{
}

PageFailureLog::Clock PageFailureLog::following(const ov::Clock& clock)
{
    // Holds a reference: the clock must outlive the log that uses this function.
    return [&clock] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clock.elapsedMs())); };
}

QString PageFailureLog::reasonText(Reason reason)
{
    switch (reason) {
    case Reason::Syntax:
        return u"its text cannot be run"_s;
    case Reason::UncaughtError:
        return u"an uncaught error"_s;
    case Reason::Refusal:
        return u"a refusal"_s;
    case Reason::Limit:
        return u"a limit"_s;
    }
    return {};
}

bool PageFailureLog::over(const Minute& minute) const
{
    return clock_() - minute.start >= Window;
}

QString PageFailureLog::countLine(const QString& page, const Minute& minute)
{
    return u"The page %1 failed %2 more time(s) within a minute of its first failure; those were counted, not written one by one."_s
        .arg(page)
        .arg(minute.counted);
}

QStringList PageFailureLog::report(const QString& page, Reason reason, const QString& where, const QString& text)
{
    std::lock_guard lock(mutex_);
    QStringList lines;
    auto found = minutes_.find(page);
    if (found != minutes_.end() && over(*found)) {
        if (found->counted > 0)
            lines << countLine(page, *found);
        minutes_.erase(found);
        // The erased iterator is no longer valid; end() makes the next step start a new minute.
        found = minutes_.end();
    }
    if (found == minutes_.end())
        found = minutes_.insert(page, Minute{clock_(), 0, 0});
    // Eight failures in one minute give five lines and a count of 3.
    if (found->written >= LinesPerMinute) {
        ++found->counted;
        return lines;
    }
    ++found->written;
    const QString place = where.isEmpty() ? QString() : u" at "_s + where;
    // One arg call with all four texts, so that a "%1" inside a page's error text is not replaced
    // in turn.
    lines << u"The page %1 failed%2 (%3): %4"_s.arg(page, place, reasonText(reason), text);
    return lines;
}

QStringList PageFailureLog::due()
{
    return counts(true);
}

QStringList PageFailureLog::remaining()
{
    return counts(false);
}

QStringList PageFailureLog::counts(bool onlyOver)
{
    std::lock_guard lock(mutex_);
    QStringList lines;
    for (auto it = minutes_.begin(); it != minutes_.end();) {
        if (onlyOver && !over(*it)) {
            ++it;
            continue;
        }
        // A minute with nothing counted is dropped without a line.
        if (it->counted > 0)
            lines << countLine(it.key(), *it);
        it = minutes_.erase(it);
    }
    return lines;
}

} // namespace ov
