#pragma once

#include "common/automation/Failure.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ov {

class OVWorkstations;
struct ServerContext;

// The shift the server opens itself at its start (option AutomaticShift).
// One the store refused then (another program's write lock, money kept before
// it) waits and is opened as soon as the store takes writes: every logon is
// refused without a shift, so it never waits for another restart. Said once
// when it waits and once when it opens.
class AutomaticShift {
public:
    // How often it is tried again while it waits: each try may wait the
    // store's short busy time on the event loop.
    static constexpr int RetryMs = 3000;

    AutomaticShift(ServerContext& context, OVWorkstations& hub, std::int16_t number, QString employee);

    // The start's try.
    void open();
    // Once a second: tried again while it waits, once nothing kept waits
    // before it and RetryMs passed since the last try.
    void second();
    bool waiting() const { return waiting_; }

private:
    // Whether the store refused it (it then waits).
    bool tryOpen();

    ServerContext& context_;
    OVWorkstations& hub_;
    std::int16_t number_;
    QString employee_;
    bool waiting_ = false;
    qint64 lastTryMs_ = 0;
};

} // namespace ov
