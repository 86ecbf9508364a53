#pragma once

#include <QtGlobal>

namespace ov {

// The bytes of request bodies the web host holds in memory at once, over all
// its connections: a body is taken in only while its bytes fit beside the
// others' ([WebHost] MaxBodyBytesHeld); one that does not is answered 413.
// A connection holds its request's share until its answer has gone.
class WebBodyBudget {
public:
    explicit WebBodyBudget(qint64 limit) : limit_(limit) {}

    // False (and nothing taken) when `bytes` more do not fit.
    bool reserve(qint64 bytes);
    void release(qint64 bytes);
    qint64 held() const { return held_; }
    qint64 limit() const { return limit_; }

private:
    qint64 limit_;
    qint64 held_ = 0;
};

} // namespace ov
