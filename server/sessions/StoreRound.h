#pragma once

namespace ov {

// The writes of one timer round (every workstation's second, with the minute's
// bill saves) as one transaction: one durable commit per round instead of one
// per workstation.
class StoreRound {
public:
    virtual ~StoreRound() = default;
    virtual void beginRound() = 0;
    // Commits what the round wrote; false when that failed.
    virtual bool endRound() = 0;
};

// Opens a round for the life of the scope.
class StoreRoundScope {
public:
    explicit StoreRoundScope(StoreRound& round) : round_(round) { round_.beginRound(); }
    ~StoreRoundScope() { round_.endRound(); }
    StoreRoundScope(const StoreRoundScope&) = delete;
    StoreRoundScope& operator=(const StoreRoundScope&) = delete;

private:
    StoreRound& round_;
};

} // namespace ov
