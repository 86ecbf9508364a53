/*
 * Lets the minute's counting write to the database through the UsageStore interface, without
 * knowing of recordsets or columns.
 */
#pragma once

#include "server/host/timers/UsageStore.h"

namespace ov {

class OVdb;

// The minute's usage counting on the server's database.
class OVdbUsageStore : public UsageStore {
public:
    explicit OVdbUsageStore(OVdb& db) : db_(db) {}

    void addShiftMinute(std::int32_t shiftId, const QDateTime& now) override;
    void addSessionMinute(std::int32_t shiftId, const QDateTime& now) override;
    void ensureUsageRow(std::int32_t shiftId, const QString& wsName) override;
    void addIdleMinute(std::int32_t shiftId, const QStringList& wsNames) override;
    void addBillingMinute(std::int32_t shiftId, const QStringList& wsNames) override;

private:
    // Held by reference and not owned, so the database object must outlive this store.
    OVdb& db_;
};

} // namespace ov
