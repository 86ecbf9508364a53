/*
 * Checks AutomationDate between serial numbers and civil dates and times. A serial's whole part
 * counts days from 1899-12-30 and its fraction is the time of day. The cases concentrate on
 * negative serials, rounding at midnight, leap days and values without a date or a time.
 */
#include "common/automation/AutomationDate.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(AutomationDate, SerialsMatchTheAutomationCalendar)
{
    struct Case { double serial; QDate date; QTime time; };
    // The fraction runs forward from midnight even below zero: -1.25 is the day before the origin
    // at a quarter past its start, 06:00.
    const Case cases[] = {
        {0.0, QDate(1899, 12, 30), QTime(0, 0)},
        {1.0, QDate(1899, 12, 31), QTime(0, 0)},
        {2.5, QDate(1900, 1, 1), QTime(12, 0)},
        {-1.25, QDate(1899, 12, 29), QTime(6, 0)},
        {45000.75, QDate(2023, 3, 15), QTime(18, 0)},
        {36526.999999999, QDate(2000, 1, 2), QTime(0, 0)}, // rounds up to the next midnight
    };
    for (const Case& c : cases) {
        const AutomationDate d(c.serial);
        EXPECT_EQ(d.date(), c.date) << c.serial;
        EXPECT_EQ(d.time(), c.time) << c.serial;
    }
}

TEST(AutomationDate, CivilRoundTrip)
{
    const auto d = AutomationDate::fromCivil(2024, 2, 29, 23, 59, 59);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->date(), QDate(2024, 2, 29));
    EXPECT_EQ(d->time(), QTime(23, 59, 59));
    EXPECT_EQ(d->secondsOfDay(), 86399);
    // Both steps leave the leap day, one across midnight into March.
    EXPECT_EQ(d->addSeconds(1).date(), QDate(2024, 3, 1));
    EXPECT_EQ(d->addDays(-1).date(), QDate(2024, 2, 28));
    EXPECT_FALSE(AutomationDate::fromCivil(2023, 2, 29).has_value());

    const auto before = AutomationDate::fromCivil(1899, 12, 29, 6);
    EXPECT_DOUBLE_EQ(before->serial(), -1.25);
}

TEST(AutomationDate, DatePartAndTimePart)
{
    EXPECT_FALSE(AutomationDate::fromTime(QTime(10, 30)).hasDate());
    EXPECT_TRUE(AutomationDate::fromTime(QTime(10, 30)).hasTime());
    EXPECT_FALSE(AutomationDate::fromDate(QDate(2020, 1, 1)).hasTime());
}

} // namespace
} // namespace ov
