#pragma once

#include <QtGlobal>

namespace ov {

// The bytes of bodies the web host holds in memory at once, over all its
// connections; one budget for the request bodies, one for the answers'.
// A request's body is taken in only while its bytes fit beside the others'
// ([WebHost] MaxBodyBytesHeld); one that does not is answered 413, and a
// connection holds its request's share until its answer has gone. An answer
// passed on in pieces (a page's) counts the bytes waiting to go to its client;
// each answer under way (a taker) gets an equal share of the budget, and its
// source is read only while the answer holds less than its share.
class WebBodyBudget {
public:
    explicit WebBodyBudget(qint64 limit) : limit_(limit) {}

    // False (and nothing taken) when `bytes` more do not fit.
    bool reserve(qint64 bytes);
    // Counts bytes already held whether they fit or not (an answer's piece
    // that came while it had room).
    void hold(qint64 bytes);
    void release(qint64 bytes);
    qint64 held() const { return held_; }
    qint64 limit() const { return limit_; }
    // The most held at once since the start.
    qint64 mostHeld() const { return mostHeld_; }

    void join() { ++takers_; }
    void leave();
    // What one taker may hold: an equal part of the limit.
    qint64 share() const;
    // Whether a taker that holds `bytes` may take more: it holds nothing (so
    // every answer moves), or less than its share while the whole has room.
    bool hasRoomFor(qint64 bytes) const;

private:
    void count(qint64 bytes);

    qint64 limit_;
    qint64 held_ = 0;
    qint64 mostHeld_ = 0;
    int takers_ = 0;
};

} // namespace ov
