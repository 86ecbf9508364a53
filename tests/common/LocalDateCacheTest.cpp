#include "common/automation/LocalDateCache.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ctime>

namespace ov {
namespace {

// The cache is held against the system's zone asked value by value, in a zone
// with summer time (TZ of this process only, put back after).
class LocalDateCacheTest : public ::testing::Test {
protected:
    void SetUp() override { useZone("Europe/Berlin"); }
    void TearDown() override
    {
        if (hadZone_)
            qputenv("TZ", savedZone_);
        else
            qunsetenv("TZ");
        tzset();
    }
    static void useZone(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

    static AutomationDate at(int year, int month, int day, int hour, int minute, int second = 0)
    {
        return *AutomationDate::fromCivil(year, month, day, hour, minute, second);
    }

    const bool hadZone_ = qEnvironmentVariableIsSet("TZ");
    const QByteArray savedZone_ = qgetenv("TZ");
};

TEST_F(LocalDateCacheTest, EveryDateReadsAsTheZoneAskedValueByValueReadsIt)
{
    LocalDateCache cache;
    std::vector<AutomationDate> dates = {
        at(2026, 3, 29, 1, 59, 59), at(2026, 3, 29, 2, 0), at(2026, 3, 29, 2, 30), // into summer time: a gap
        at(2026, 3, 29, 3, 0),      at(2026, 3, 29, 23, 59, 59), at(2026, 3, 30, 0, 0),
        at(2026, 10, 25, 1, 59, 59), at(2026, 10, 25, 2, 0), at(2026, 10, 25, 2, 30), // out of it: twice
        at(2026, 10, 25, 3, 0),      at(2026, 10, 24, 23, 59, 59), at(2026, 12, 31, 23, 59, 59),
        at(1970, 1, 1, 0, 0),        at(1899, 12, 30, 0, 0), AutomationDate(-1.25), // before the epoch
        at(2038, 1, 19, 4, 14, 8),   at(9999, 12, 31, 23, 59, 59), AutomationDate(0.5),
        AutomationDate(46000.99999), // rounds to the next day's midnight
    };
    // Every 37 minutes through March and April: each day asked first, then learned.
    for (AutomationDate d = at(2026, 3, 1, 0, 0); d < at(2026, 5, 1, 0, 0); d = d.addSeconds(37 * 60))
        dates.push_back(d);
    for (int pass = 0; pass < 2; ++pass)
        for (const AutomationDate d : dates)
            EXPECT_EQ(cache.msecsSinceEpoch(d), LocalDateCache::msecsSinceEpochAsked(d))
                << d.toDateTime().toString(Qt::ISODate).toStdString() << " pass " << pass;

    // And they are the instants they should be: 12:00 in Berlin is 10:00 UTC in summer, 11:00 in winter.
    EXPECT_EQ(cache.msecsSinceEpoch(at(2026, 7, 1, 12, 0)),
              QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(cache.msecsSinceEpoch(at(2026, 1, 1, 12, 0)),
              QDateTime(QDate(2026, 1, 1), QTime(11, 0), Qt::UTC).toMSecsSinceEpoch());
}

TEST_F(LocalDateCacheTest, AChangedZoneIsFollowedOnceTheCacheLooksAgain)
{
    LocalDateCache cache;
    const AutomationDate noon = at(2026, 7, 1, 12, 0);
    const auto inBerlin = cache.msecsSinceEpoch(noon);
    useZone("America/New_York");
    cache.forgetIfZoneChanged();
    const auto inNewYork = cache.msecsSinceEpoch(noon);
    EXPECT_EQ(inNewYork, LocalDateCache::msecsSinceEpochAsked(noon));
    ASSERT_TRUE(inBerlin && inNewYork);
    EXPECT_EQ(*inNewYork - *inBerlin, 6 * 3600 * 1000);
}

} // namespace
} // namespace ov
