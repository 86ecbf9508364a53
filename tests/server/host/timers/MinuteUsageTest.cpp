#include "server/host/timers/MinuteUsage.h"
#include "server/host/timers/UsageStore.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

class RecordingUsageStore : public UsageStore {
public:
    void addShiftMinute(std::int32_t shiftId, const QDateTime& now) override { calls << QStringLiteral("shift %1 %2").arg(shiftId).arg(now.toString(Qt::ISODate)); }
    void addSessionMinute(std::int32_t shiftId, const QDateTime& now) override { calls << QStringLiteral("session %1 %2").arg(shiftId).arg(now.toString(Qt::ISODate)); }
    void ensureUsageRow(std::int32_t shiftId, const QString& wsName) override { calls << QStringLiteral("row %1 %2").arg(shiftId).arg(wsName); }
    void addIdleMinute(std::int32_t shiftId, const QStringList& wsNames) override { calls << QStringLiteral("idle %1 ").arg(shiftId) + wsNames.join(u','); }
    void addBillingMinute(std::int32_t shiftId, const QStringList& wsNames) override { calls << QStringLiteral("billing %1 ").arg(shiftId) + wsNames.join(u','); }

    QStringList calls;
};

const QDateTime Now(QDate(2024, 5, 6), QTime(14, 30));

TEST(MinuteUsage, WithoutAnOpenShiftNothingIsWritten)
{
    RecordingUsageStore store;
    MinuteUsage(store).run(std::nullopt, {{u"PC01"_qs, ovBilling}}, Now);
    EXPECT_TRUE(store.calls.isEmpty());
}

TEST(MinuteUsage, ShiftSessionAndEachWorkstationGainAMinuteByState)
{
    RecordingUsageStore store;
    const std::vector<MinuteUsage::Station> stations = {
        {u"PC01"_qs, ovBilling}, {u"PC02"_qs, ovIdle},         {u"O'Brien"_qs, ovLocked},
        {u"PC04"_qs, ovNoShift}, {u"PC05"_qs, ovDisconnected}, {u"PC06"_qs, ovBilling},
    };
    MinuteUsage(store).run(7, stations, Now);
    EXPECT_EQ(store.calls, (QStringList{
                               u"shift 7 2024-05-06T14:30:00"_qs,
                               u"session 7 2024-05-06T14:30:00"_qs,
                               u"row 7 PC01"_qs, u"row 7 PC02"_qs, u"row 7 O'Brien"_qs,
                               u"row 7 PC04"_qs, u"row 7 PC05"_qs, u"row 7 PC06"_qs,
                               u"idle 7 PC02,O'Brien"_qs,
                               u"billing 7 PC01,PC06"_qs,
                           }));
}

TEST(MinuteUsage, AnEmptyListRunsNoStatement)
{
    RecordingUsageStore store;
    MinuteUsage(store).run(3, {{u"PC01"_qs, ovIdle}}, Now);
    EXPECT_FALSE(store.calls.join(u'|').contains(u"billing"_qs));
    MinuteUsage(store).run(3, {{u"PC01"_qs, ovBilling}}, Now);
    EXPECT_EQ(store.calls.filter(u"idle"_qs).size(), 1);
}

} // namespace
} // namespace ov
