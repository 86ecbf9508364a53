#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>

#include <functional>

namespace ov {

class Clock;

// Wrong passwords per address. After Allowance wrong ones within WindowMs the
// address is refused without a check for a back-off, which doubles with each
// further one up to LongestBackOffMs; each back-off writes one line to the
// event log. Checks still running count against the allowance, so a burst
// cannot start more slow checks than it. An address quiet for the longest
// back-off is forgotten, and so is its back-off's length.
class LoginThrottle {
public:
    using Log = std::function<void(const QString& line)>;

    static constexpr int Allowance = 5;
    static constexpr qint64 WindowMs = 60 * 1000;
    static constexpr qint64 FirstBackOffMs = 30 * 1000;
    static constexpr qint64 LongestBackOffMs = 15 * 60 * 1000;
    // Addresses remembered at most; past it the longest quiet one goes.
    static constexpr int MostAddresses = 4096;

    LoginThrottle(const Clock& clock, Log log);

    // A password from the address is to be refused without checking it.
    bool refuses(const QHostAddress& from);
    // A slow check for the address starts or ends.
    void checkStarted(const QHostAddress& from);
    void checkEnded(const QHostAddress& from);
    void failed(const QHostAddress& from);
    void succeeded(const QHostAddress& from);

private:
    struct Record {
        int failures = 0;
        qint64 windowStart = 0;
        qint64 lastFailure = 0;
        qint64 backOffUntil = 0;
        qint64 nextBackOffMs = FirstBackOffMs;
        int checking = 0;
    };

    static QString keyOf(const QHostAddress& from);
    Record& recordOf(const QString& key);
    // No back-off running and no wrong password for the longest back-off.
    static bool quiet(const Record& record, qint64 now);
    static bool forgettable(const Record& record, qint64 now);
    void makeRoom();
    void backOff(const QString& key, Record& record, qint64 now);

    const Clock& clock_;
    Log log_;
    QHash<QString, Record> records_;
};

} // namespace ov
