#pragma once

#include "common/automation/Expected.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <deque>
#include <functional>

namespace ov {

struct ServerContext;

// One write of money to the store: a bill's charged minutes or its finish with
// the charge to the account. It carries what it writes, so that it can be
// written later as it was meant.
struct KeptWrite {
    // Whose write it is (a bill): a later write of the same key never
    // overtakes an earlier one.
    QString key;
    // The station, as the reports name it.
    QString source;
    // What it is, in full: enough for the desk to enter it by hand.
    QString what;
    // A running bill's state: a later state of the same key takes the place of
    // one still waiting, rather than waiting behind it.
    bool replaceable = false;
    std::function<Expected<void>()> run;
};

// The writes of money that the store could not take, kept in memory in the
// order they came and written again, in that order, once the store takes
// writes. While any waits, the store is held (StoreHold): a new write waits
// behind them at once, without trying the store, and every other write of the
// store is refused. Each is reported on standard error (and to the event log
// when it can take it) when it is kept and again when it is written; a server
// that stops with writes waiting says each of them in full.
class KeptWrites {
public:
    // How often the store is tried again while writes wait: each try may wait
    // the store's short busy time on the event loop.
    static constexpr int RetryMs = 3000;

    explicit KeptWrites(const ServerContext& context) : context_(context) {}
    KeptWrites(const KeptWrites&) = delete;
    KeptWrites& operator=(const KeptWrites&) = delete;

    // Writes it now when nothing waits; keeps it when something waits or the
    // store cannot take it. The failure comes back only when the write failed
    // for a fault of its own and was not kept.
    Expected<void> write(KeptWrite write);
    // Writes what waits, in order, until the store refuses one; true when
    // nothing waits any more. A write that fails for a fault of its own is
    // reported in full and given up, so that it does not stop the others.
    bool retry();
    // Once a second: a retry while writes wait and RetryMs passed since the
    // last try (however many seconds a catch-up runs at once).
    void second();

    bool empty() const { return waiting_.empty(); }
    std::size_t size() const { return waiting_.size(); }
    // What waits, one line for each key: the last write of it.
    QStringList unwritten() const;
    // At the stop: every unwritten one in full on standard error.
    void reportUnwritten() const;

private:
    void keep(KeptWrite write, const Failure& why);
    bool replaceWaiting(KeptWrite& write);
    void sayKept(const KeptWrite& write) const;

    const ServerContext& context_;
    std::deque<KeptWrite> waiting_;
    Failure why_;
    QElapsedTimer sinceTry_;
    bool retrying_ = false;
};

} // namespace ov
