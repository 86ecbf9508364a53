#pragma once

#include "common/settings/wsStatesConstants.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ov {

class UsageStore;

// The minute timer's work while a shift is open: the shift and its server
// session gain a minute, and each workstation an idle or a billing minute by
// its state.
class MinuteUsage {
public:
    struct Station {
        QString name;
        wsStatesConstants state;
    };

    explicit MinuteUsage(UsageStore& store) : store_(store) {}

    // `openShift` is the open shift's id, nullopt when no shift is open.
    void run(std::optional<std::int32_t> openShift, const std::vector<Station>& stations, const QDateTime& now);

    static bool countsAsIdle(wsStatesConstants state);
    static bool countsAsBilling(wsStatesConstants state);

private:
    UsageStore& store_;
};

} // namespace ov
