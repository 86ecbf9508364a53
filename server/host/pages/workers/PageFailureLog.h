#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <mutex>

namespace ov {

class Clock;

// What the event log is told of failing pages, bounded so that a page failing
// at every request cannot flood it: the first LinesPerMinute failures of a
// page within a minute are written each, the rest only counted, and the count
// is written in one line once that minute is over (the owner asks for the
// counts due each second, and for every count left at the stop). One for the
// workers of a pool, kept by the server; it only hands back the lines, the
// caller writes them.
class PageFailureLog {
public:
    enum class Reason { Syntax, UncaughtError, Refusal, Limit };

    static constexpr int LinesPerMinute = 5;
    static constexpr std::chrono::seconds Window{60};

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit PageFailureLog(Clock clock = &std::chrono::steady_clock::now);
    // The clock's monotonic time (the test hooks' one when they run the time).
    static Clock following(const ov::Clock& clock);

    // The lines to write for a failure of `page` (its path from the web
    // root), `where` telling its file and line as the failure was found: the
    // count of the page's last minute when that minute is over, then the
    // failure itself unless the page has had its lines this minute.
    QStringList report(const QString& page, Reason reason, const QString& where, const QString& text);
    // The counts of the pages whose minute is over; each once.
    QStringList due();
    // Every count not yet written, its minute over or not (at the stop).
    QStringList remaining();

    static QString reasonText(Reason reason);

private:
    struct Minute {
        std::chrono::steady_clock::time_point start;
        int written = 0;
        int counted = 0;
    };

    static QString countLine(const QString& page, const Minute& minute);
    bool over(const Minute& minute) const;
    QStringList counts(bool onlyOver);

    Clock clock_;
    std::mutex mutex_;
    QHash<QString, Minute> minutes_;
};

} // namespace ov
