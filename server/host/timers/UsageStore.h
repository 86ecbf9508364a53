#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ov {

// The writes of the minute's usage counting. Each one that fails changes
// nothing and is not reported.
class UsageStore {
public:
    virtual ~UsageStore() = default;

    // The shift's row: sTo = now, sTotalTime + 1.
    virtual void addShiftMinute(std::int32_t shiftId, const QDateTime& now) = 0;
    // The shift's open server session: ssTo = now, ssDuration + 1.
    virtual void addSessionMinute(std::int32_t shiftId, const QDateTime& now) = 0;
    // Adds the workstation's wsUsage row of the shift, both counts 0, when missing.
    virtual void ensureUsageRow(std::int32_t shiftId, const QString& wsName) = 0;
    // One statement each: a minute more for every named workstation's row of the shift.
    virtual void addIdleMinute(std::int32_t shiftId, const QStringList& wsNames) = 0;
    virtual void addBillingMinute(std::int32_t shiftId, const QStringList& wsNames) = 0;
};

} // namespace ov
