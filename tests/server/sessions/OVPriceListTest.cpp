/*
 * Checks the charges, points, remaining time and interval bounds that OVPriceList works out,
 * mostly by running tables of cases through one loop per method. A Setup function configures a
 * list, and makeList() applies it to a fresh one bound to a ManualClock, so no state passes from
 * one case to the next. Day and month tariffs depend on that clock, which is therefore set before
 * the list is asked. Those tariffs are also priced once before their remaining time is requested.
 * The last test repeats some of the same sums through late-bound calls.
 */
#include "server/sessions/OVPriceList.h"

#include "common/automation/Conversions.h"
#include "common/automation/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace ov {
namespace {

// The parsed result is dereferenced at once, so the text must be a readable amount.
Currency money(const char* text)
{
    return *Currency::fromText(QString::fromLatin1(text));
}

QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The list takes the last logon as text, so the date goes through the general date format here
// instead of being typed into the cases.
QString logonText(int year, int month, int day, int hour = 0, int minute = 0)
{
    return formatGeneralDate(*AutomationDate::fromCivil(year, month, day, hour, minute));
}

// The variable rate tells its bands apart by from, the interval table by to; the unused bound
// stays 0.
struct BandRow {
    std::int32_t from = 0;
    std::int32_t to = 0;
    const char* amount = "0";
    double points = 0;
    double pointsAmount = 0;
};

using Setup = std::function<void(OVPriceList&)>;

// The returned function owns a copy of the rows and creates new band objects on every call, so two
// lists made from one Setup share no bands. Rows are appended in the order given, and that order
// can decide which band is chosen.
Setup bands(std::vector<BandRow> rows)
{
    return [rows](OVPriceList& list) {
        for (const BandRow& row : rows) {
            auto band = std::make_shared<OVPriceListDetails>();
            band->From = row.from;
            band->plTo = row.to;
            band->Amount = money(row.amount);
            band->LoyaltyPoints = row.points;
            band->LoyaltyAmount = row.pointsAmount;
            list.appendBand(band);
        }
    };
}

// The rate is per 60 minutes: 25 minutes at 1.20 cost 1.20 * 25 / 60 = 0.50. The captured pointer
// must outlive the Setup, which string literals do.
Setup hourly(const char* rate)
{
    return [rate](OVPriceList& l) {
        l.plType = RatePerHour;
        l.rate = money(rate);
    };
}

// IntervalType 0 counts in minutes, while dayFee() uses 1 and monthFee() uses 2. A started
// interval is charged whole.
Setup perInterval(int minutes, const char* rate)
{
    return [=](OVPriceList& l) {
        l.plType = AmountTimeInterval;
        l.IntervalType = 0;
        l.timeInterval = minutes;
        l.rate = money(rate);
    };
}

Setup dayFee(const char* rate, int startType = IntervalStartsAtFixedTime)
{
    return [=](OVPriceList& l) {
        l.plType = AmountTimeInterval;
        l.IntervalType = 1;
        l.IntervalStartType = startType;
        // The 59 seconds must be dropped: the interval tests expect bounds at exactly 06:30.
        l.StartOfDay = AutomationDate::fromTime(QTime(6, 30, 59));
        l.rate = money(rate);
        l.LoyaltyPoints = 5;
    };
}

// The start day may lie outside the month. The interval tests pass 31 in February and even 0.
Setup monthFee(std::int16_t startOfMonth, const char* rate)
{
    return [=](OVPriceList& l) {
        l.plType = AmountTimeInterval;
        l.IntervalType = 2;
        l.IntervalStartType = IntervalStartsAtFixedTime;
        l.StartOfMonth = startOfMonth;
        l.rate = money(rate);
    };
}

// The list's own rate of 2.00 differs from both bands, so using it would show: 30 minutes would
// cost 1.00 instead of 0.75. A band applies once the minutes exceed its start, and then to the
// whole span, so 90 minutes cost 1.50 at the second rate and 60 minutes still use the first.
Setup variableRate()
{
    return [](OVPriceList& l) {
        l.plType = VariableRatePerHour;
        l.rate = money("2.00");
        l.LoyaltyPoints = 1;
        bands({{0, 0, "1.50", 2}, {60, 0, "1.00", 3}})(l);
    };
}

// Each amount is the price for the time up to the band's limit, not an addition to the band
// before. Beyond 120 minutes the longest band repeats and the rest is priced from the table again.
Setup intervalTable()
{
    return [](OVPriceList& l) {
        l.plType = VariableAmountPerInterval;
        bands({{0, 30, "1.00", 1, 10}, {0, 60, "1.50", 2, 15}, {0, 120, "2.50", 3, 25}})(l);
    };
}

// The type is set first, then more fills in the rest. Without more the list keeps its initial
// values, which gives the cases with no bands or no rate.
Setup typed(int type, Setup more = [](OVPriceList&) {})
{
    return [=](OVPriceList& l) {
        l.plType = type;
        more(l);
    };
}

std::shared_ptr<OVPriceList> makeList(const Setup& setup, const std::shared_ptr<ManualClock>& clock)
{
    auto list = std::make_shared<OVPriceList>(*clock);
    setup(*list);
    return list;
}

// Seeds timeLeft before a call. A case that expects this value states that the call leaves the
// argument alone, which is different from writing 0.
constexpr std::int32_t Untouched = 777;
// The loyalty argument is an automation boolean: 0 asks for money, -1 for points.
constexpr std::int16_t Money = 0;
constexpr std::int16_t Points = -1;

// The trailing defaults let a row stop early. The default moment, 07:00, lies half an hour after
// the start of day used by dayFee(), so a new day has already begun.
struct PriceCase {
    const char* what;
    Setup setup;
    std::int32_t minutes;
    const char* expected;
    std::int32_t timeLeft;
    std::int16_t loyalty = Money;
    QString lastLogon = {};
    QDateTime now = at(2024, 3, 20, 7, 0);
};

// A day or month fee is due when the last logon lies before the current interval. At 05:00 the day
// still runs from 06:30 the day before, so a logon at 20:00 yesterday is inside it and costs
// nothing; at 07:00 the same logon pays.
TEST(OVPriceList, CurrentAmountForEveryTariffType)
{
    // Hourly ties round to the even fourth decimal: 0.0001 for 90 minutes is 0.00015 and becomes
    // 0.0002, and 150 minutes give 0.00025, again 0.0002. For the bands, 250 minutes are two
    // rounds of 120 plus 10: 2 * 2.50 + 1.00 = 6.00, with 30 - 10 = 20 minutes left. In points,
    // 130 minutes cost 25 + 10 = 35.
    const PriceCase cases[] = {
        {"hourly, 25 minutes", hourly("1.20"), 25, "0.50", 0},
        {"hourly, no minutes", hourly("1.20"), 0, "0", 0},
        {"hourly tie, 30 minutes to even 0", hourly("0.0001"), 30, "0", 0},
        {"hourly tie, 90 minutes to even 0.0002", hourly("0.0001"), 90, "0.0002", 0},
        {"hourly tie, 150 minutes to even 0.0002", hourly("0.0001"), 150, "0.0002", 0},
        {"hourly in points", [](OVPriceList& l) { hourly("9")(l); l.LoyaltyRate = 3; }, 20, "1", 0, Points},
        {"interval, 1 minute", perInterval(60, "1.00"), 1, "1.00", 59},
        {"interval, 60 minutes", perInterval(60, "1.00"), 60, "1.00", 0},
        {"interval, 61 minutes", perInterval(60, "1.00"), 61, "2.00", 59},
        {"interval, no minutes starts one", perInterval(60, "1.00"), 0, "1.00", 60},
        {"1-minute interval, no minutes", perInterval(1, "1.00"), 0, "0", 0},
        {"interval of 0 minutes fails", perInterval(0, "1.00"), 10, "0", Untouched},
        {"interval in points", [](OVPriceList& l) { perInterval(60, "1")(l); l.LoyaltyRate = 4; }, 61, "8", 59, Points},
        {"unknown interval kind", [](OVPriceList& l) { perInterval(60, "1")(l); l.IntervalType = 7; }, 61, "0", Untouched},
        {"day fee, last logon yesterday evening", dayFee("2.00"), 5, "2.00", 0, Money, logonText(2024, 3, 19, 20, 0)},
        {"day fee, before the day starts", dayFee("2.00"), 5, "0", 0, Money, logonText(2024, 3, 19, 20, 0), at(2024, 3, 20, 5, 0)},
        {"day fee, first logon ever", dayFee("2.00"), 5, "2.00", 0},
        {"day fee, last logon unreadable", dayFee("2.00"), 5, "2.00", 0, Money, QStringLiteral("not a date")},
        {"day fee, not at a fixed time", dayFee("2.00", 2), 5, "0", 0, Money, logonText(2024, 3, 19, 20, 0)},
        {"day fee in points", [](OVPriceList& l) { dayFee("2")(l); l.LoyaltyRate = 7; }, 5, "7", 0, Points},
        {"month fee, last logon before the 15th", monthFee(15, "10"), 5, "10", 0, Money, logonText(2024, 3, 14, 23, 59)},
        {"month fee, already this month", monthFee(15, "10"), 5, "0", 0, Money, logonText(2024, 3, 15, 0, 0)},
        {"month from the 31st, 10 Feb: logon 2 Feb pays", monthFee(31, "10"), 5, "10", 0, Money,
         logonText(2025, 2, 2), at(2025, 2, 10, 12, 0)},
        {"month from the 31st, 10 Feb: logon 4 Feb is inside", monthFee(31, "10"), 5, "0", 0, Money,
         logonText(2025, 2, 4), at(2025, 2, 10, 12, 0)},
        {"month from the 31st, 5 Mar: logon 2 Mar is inside", monthFee(31, "10"), 5, "0", 0, Money,
         logonText(2025, 3, 2), at(2025, 3, 5, 12, 0)},
        {"month from the 31st, 5 Mar: logon 27 Feb pays", monthFee(31, "10"), 5, "10", 0, Money,
         logonText(2025, 2, 27), at(2025, 3, 5, 12, 0)},
        {"variable rate, 30 minutes at the first band", variableRate(), 30, "0.75", 0},
        {"variable rate, 90 minutes all at the second band", variableRate(), 90, "1.50", 0},
        {"variable rate, 60 minutes not yet beyond 60", variableRate(), 60, "1.50", 0},
        {"variable rate, no minutes", variableRate(), 0, "0", 0},
        {"variable rate in points", [](OVPriceList& l) { variableRate()(l); l.LoyaltyRate = 4;
             // Points come from the band reached, not from the list's LoyaltyRate: 6 * 90 / 60 =
             // 9, where the rate of 4 would give 6.
             l.bands()[1]->LoyaltyAmount = 6; }, 90, "9", 0, Points},
        {"bands, 10 minutes", intervalTable(), 10, "1.00", 20},
        {"bands, 45 minutes", intervalTable(), 45, "1.50", 15},
        {"bands, 120 minutes", intervalTable(), 120, "2.50", 0},
        {"bands, 130 minutes repeat once", intervalTable(), 130, "3.50", 20},
        {"bands, 240 minutes", intervalTable(), 240, "5.00", 0},
        {"bands, 250 minutes repeat twice", intervalTable(), 250, "6.00", 20},
        {"bands in points, 130 minutes", intervalTable(), 130, "35", 20, Points},
        {"band bounded at 2,000,000,000 is never in force", typed(4, bands({{0, 2000000000, "5"}})), 100, "0", Untouched},
        {"no band of positive length: no repetition", typed(4, bands({{0, 0, "5"}, {0, -5, "3"}})), 10, "0", Untouched},
        {"no bands at all", typed(4), 10, "0", Untouched},
        {"free longest band still repeats", typed(4, bands({{0, 30, "1"}, {0, 60, "0"}})), 70, "1", 20},
        {"script", typed(Script, [](OVPriceList& l) { l.rate = money("5"); }), 10, "0", Untouched},
        {"unknown type", typed(0, [](OVPriceList& l) { l.rate = money("5"); }), 10, "0", Untouched},
    };
    auto clock = std::make_shared<ManualClock>();
    for (const PriceCase& c : cases) {
        clock->setWallClock(c.now);
        auto list = makeList(c.setup, clock);
        std::int32_t timeLeft = Untouched;
        const Currency amount = list->CurrentAmount(c.minutes, timeLeft, c.loyalty, c.lastLogon);
        EXPECT_EQ(amount, money(c.expected)) << c.what << ": got " << amount.toString().toStdString();
        EXPECT_EQ(timeLeft, c.timeLeft) << c.what;
    }
}

// Here expected holds points earned, and the loyalty field is not passed on. In these cases only
// the variable rate writes timeLeft. Its 90 minutes earn 3 * 1.5 = 4.5 at the second band;
// splitting the span between the bands would give 3.5. For the interval table, 130 minutes earn 3
// + 1 = 4.
TEST(OVPriceList, CurrentPointsForEveryTariffType)
{
    const PriceCase cases[] = {
        {"hourly", [](OVPriceList& l) { hourly("1")(l); l.LoyaltyPoints = 6; }, 30, "3", Untouched},
        {"interval", [](OVPriceList& l) { perInterval(60, "1")(l); l.LoyaltyPoints = 2; }, 61, "4", Untouched},
        {"interval of 0 minutes", [](OVPriceList& l) { perInterval(0, "1")(l); l.LoyaltyPoints = 2; }, 61, "0", Untouched},
        {"day, first logon", dayFee("1"), 5, "5", Untouched},
        {"day, logon inside the day", dayFee("1"), 5, "0", Untouched, Money, logonText(2024, 3, 20, 6, 45)},
        {"day, not at a fixed time", dayFee("1", 0), 5, "0", Untouched},
        {"variable rate: whole span at the band reached", variableRate(), 90, "4.5", 0},
        {"variable rate before any band", variableRate(), 0, "0", 0},
        {"bands repeat", intervalTable(), 130, "4", Untouched},
        {"script", typed(Script), 10, "0", Untouched},
    };
    auto clock = std::make_shared<ManualClock>();
    for (const PriceCase& c : cases) {
        clock->setWallClock(c.now);
        auto list = makeList(c.setup, clock);
        std::int32_t timeLeft = Untouched;
        const Currency points = list->CurrentPoints(c.minutes, timeLeft, c.lastLogon);
        EXPECT_EQ(points, money(c.expected)) << c.what << ": got " << points.toString().toStdString();
        EXPECT_EQ(timeLeft, c.timeLeft) << c.what;
    }
}

// The amount is what can be spent and total what the session has cost so far. SessionTimeLeft()
// may change the amount it is given, so amountAfter records the value expected afterwards.
struct TimeLeftCase {
    const char* what;
    Setup setup;
    const char* amount;
    const char* total;
    std::int32_t minutes;
    std::int32_t expected;
    const char* amountAfter;
    std::int16_t loyalty = Money;
};

// Hourly time comes from the money left after the total: (5.00 - 2.00) / 1.20 * 60 = 150, whatever
// the minutes used. Minute intervals and the variable rate ignore the total and subtract the
// minutes instead: 2.50 / 1.00 * 60 - 10 = 140. With a rate of 0 nothing is bought, which leaves
// -10.
TEST(OVPriceList, SessionTimeLeftForEveryTariffType)
{
    // In money, the amount rises to the price of the band that covers it: 2.00 becomes 2.50 and
    // gives 120 - 10 = 110 minutes. More money first buys whole rounds of the longest band. For
    // 3.00 that is one round, and the remaining 0.50 falls in the 30-minute band: 120 + 30 - 10 =
    // 140. A million pays for 399,999 rounds and leaves 2.50, exactly one more longest band.
    const TimeLeftCase cases[] = {
        {"hourly", hourly("1.20"), "5.00", "2.00", 40, 150, "5.00"},
        {"hourly, rate 0", hourly("0"), "5.00", "2.00", 40, 0, "5.00"},
        {"hourly, overdrawn", hourly("1.20"), "1.00", "1.01", 40, -1, "1.00"},
        {"hourly in points", [](OVPriceList& l) { hourly("1")(l); l.LoyaltyRate = 2; }, "5", "1", 0, 120, "5", Points},
        {"interval: A / rate * interval - m", perInterval(60, "1.00"), "2.50", "9.99", 10, 140, "2.50"},
        {"interval to the nearest minute, halves to even", perInterval(1, "2.00"), "0.05", "0", 0, 0, "0.05"},
        {"interval, rate 0", perInterval(60, "0"), "2.50", "0", 10, -10, "2.50"},
        {"interval of 0 minutes", perInterval(0, "1"), "2.50", "0", 10, -10, "2.50"},
        {"variable rate uses the band reached", variableRate(), "3.00", "0", 30, 90, "3.00"},
        {"variable rate of 0", typed(VariableRatePerHour), "3.00", "0", 30, -30, "3.00"},
        {"bands: money reaches the 120 band", intervalTable(), "2.00", "0", 10, 110, "2.50"},
        {"bands: money beyond the longest band", intervalTable(), "3.00", "0", 10, 140, "3.00"},
        {"bands: money exactly a band", intervalTable(), "1.50", "0", 10, 50, "1.50"},
        {"bands: a great deal of money", intervalTable(), "1000000", "0", 10, 399999 * 120 + 110, "1000000"},
        // In points a band is chosen when it costs no more than the running amount,
        // which then drops to it: the first band met wins here.
        {"bands in points", intervalTable(), "20", "0", 10, 20, "10", Points},
        {"bands: free longest band stops", typed(4, bands({{0, 30, "1.00"}, {0, 60, "0"}})), "2.00", "0", 10, 0, "2.00"},
        {"bands: dearer shorter band stops", typed(4, bands({{0, 30, "5.00"}, {0, 60, "1.00"}})), "2.00", "0", 10, 20, "5.00"},
        {"bands: none", typed(4), "2.00", "0", 10, 0, "2.00"},
        {"script", typed(Script), "2.00", "0", 10, 0, "2.00"},
    };
    auto clock = std::make_shared<ManualClock>();
    for (const TimeLeftCase& c : cases) {
        auto list = makeList(c.setup, clock);
        // A named variable is needed because the call writes to it, and the check of amountAfter
        // has to follow the call.
        Currency amount = money(c.amount);
        EXPECT_EQ(list->SessionTimeLeft(amount, c.minutes, c.loyalty, money(c.total)), c.expected) << c.what;
        EXPECT_EQ(amount, money(c.amountAfter)) << c.what;
    }
}

// Money beyond the total buys whole further intervals. For the day, (5.00 - 2.00) / 2.00 is 1.5,
// so one day is added; for the month, (25 - 5) / 10 adds two.
TEST(OVPriceList, DayAndMonthTimeLeftRunToTheEndOfTheInterval)
{
    auto clock = std::make_shared<ManualClock>(at(2024, 3, 20, 7, 0));
    auto day = makeList(dayFee("2.00"), clock);
    std::int32_t timeLeft = 0;
    // The returned amount is not used. The call comes first so that the list has worked out its
    // present interval before the remaining time is measured to its end.
    day->CurrentAmount(1, timeLeft, Money);
    Currency amount = money("5.00");
    // Until tomorrow 06:30 plus one whole further day: 23.5 h + 24 h.
    EXPECT_EQ(day->SessionTimeLeft(amount, 1, Money, money("2.00")), 2850);

    clock->setWallClock(at(2024, 3, 20, 10, 0));
    auto month = makeList(monthFee(15, "10"), clock);
    month->CurrentAmount(1, timeLeft, Money);
    amount = money("25");
    // To 15 April 00:00 (25 days 14 hours) plus two months to 15 June (61 days).
    EXPECT_EQ(month->SessionTimeLeft(amount, 1, Money, money("5")), (25 + 61) * 1440 + 14 * 60);
}

// The lower bound belongs to the interval and the upper one starts the next: at exactly 06:30 the
// new day has begun.
struct IntervalCase {
    const char* what;
    Setup setup;
    QDateTime now;
    QDateTime from;
    QDateTime to;
};

// A start day past the end of the month runs over into the next, so day 31 of February 2025 is 3
// March, and the interval before it starts on 3 February. Stepping back a month from 31 March
// shortens to 28 February instead. Day 0 of March is likewise 28 February, and a month later is 28
// March.
TEST(OVPriceList, IntervalOfThePresentMoment)
{
    const IntervalCase cases[] = {
        {"day, before the start", dayFee("1"), at(2024, 3, 20, 5, 0), at(2024, 3, 19, 6, 30), at(2024, 3, 20, 6, 30)},
        {"day, after the start", dayFee("1"), at(2024, 3, 20, 7, 0), at(2024, 3, 20, 6, 30), at(2024, 3, 21, 6, 30)},
        {"day, at the start", dayFee("1"), at(2024, 3, 20, 6, 30), at(2024, 3, 20, 6, 30), at(2024, 3, 21, 6, 30)},
        {"month 15, on 10 March", monthFee(15, "1"), at(2024, 3, 10), at(2024, 2, 15), at(2024, 3, 15)},
        {"month 15, on 20 March", monthFee(15, "1"), at(2024, 3, 20), at(2024, 3, 15), at(2024, 4, 15)},
        {"month 31, in February runs on to 3 March", monthFee(31, "1"), at(2025, 2, 10), at(2025, 2, 3), at(2025, 3, 3)},
        {"month 31, early March falls back to 28 February", monthFee(31, "1"), at(2025, 3, 5), at(2025, 2, 28), at(2025, 3, 31)},
        {"month 31, leap February", monthFee(31, "1"), at(2024, 2, 10), at(2024, 2, 2), at(2024, 3, 2)},
        {"month 0 is the last day of the month before", monthFee(0, "1"), at(2025, 3, 5), at(2025, 2, 28), at(2025, 3, 28)},
    };
    auto clock = std::make_shared<ManualClock>();
    for (const IntervalCase& c : cases) {
        clock->setWallClock(c.now);
        auto list = makeList(c.setup, clock);
        // The argument names no interval: the present moment decides.
        const AutomationDate ignored = AutomationDate::fromDateTime(at(1999, 1, 1));
        // Both methods fill the same pair of bounds, so just the one that fits the setup is run.
        if (list->IntervalType == 1)
            list->SetDayInterval(ignored);
        else
            list->SetMonthInterval(ignored);
        EXPECT_EQ(list->intervalFrom().toDateTime(), c.from) << c.what;
        EXPECT_EQ(list->intervalTo().toDateTime(), c.to) << c.what;
    }
}

// One list asked again and again as the clock runs on: the interval follows
// the calendar day and a new start of day at once.
TEST(OVPriceList, DayIntervalFollowsTheClockAndTheStartOfDayOnOneList)
{
    auto clock = std::make_shared<ManualClock>();
    clock->setWallClock(at(2024, 3, 20, 5, 0));
    auto list = makeList(dayFee("1"), clock);
    struct Step { QDateTime now; QTime startOfDay; QDateTime from; QDateTime to; };
    // The second step stays on the same date but passes 06:30, and the fourth moves the start to
    // 08:00, which puts 07:00 back into the day before. Bounds remembered by date alone would fail
    // both.
    const Step steps[] = {
        {at(2024, 3, 20, 5, 0), QTime(6, 30), at(2024, 3, 19, 6, 30), at(2024, 3, 20, 6, 30)},
        {at(2024, 3, 20, 7, 0), QTime(6, 30), at(2024, 3, 20, 6, 30), at(2024, 3, 21, 6, 30)},
        {at(2024, 3, 21, 5, 0), QTime(6, 30), at(2024, 3, 20, 6, 30), at(2024, 3, 21, 6, 30)},
        {at(2024, 3, 21, 7, 0), QTime(8, 0), at(2024, 3, 20, 8, 0), at(2024, 3, 21, 8, 0)},
        {at(2024, 3, 1, 9, 0), QTime(8, 0), at(2024, 3, 1, 8, 0), at(2024, 3, 2, 8, 0)}, // the clock set back
    };
    for (const Step& step : steps) {
        clock->setWallClock(step.now);
        list->StartOfDay = AutomationDate::fromTime(step.startOfDay);
        list->SetDayInterval();
        EXPECT_EQ(list->intervalFrom().toDateTime(), step.from) << step.now.toString().toStdString();
        EXPECT_EQ(list->intervalTo().toDateTime(), step.to) << step.now.toString().toStdString();
    }
}

// Names are matched without regard to case, as currentamount and RATE show. Results must equal
// those of the direct calls: 130 minutes in the interval table cost 3.50 and leave 20.
TEST(OVPriceList, LateBoundCallsWriteBackByReferenceArguments)
{
    auto clock = std::make_shared<ManualClock>();
    auto list = makeList(intervalTable(), clock);
    Arguments args{Variant(std::int32_t{130}), Variant(std::int32_t{0}), Variant(std::int16_t{0}),
                   Variant(std::int32_t{0}), Variant(std::int16_t{0})};
    const DispatchResult amount = list->invoke(QStringLiteral("currentamount"), CallKind::Method, args);
    ASSERT_TRUE(amount.ok());
    EXPECT_EQ(amount.value(), Variant(money("3.50")));
    EXPECT_EQ(args[1], Variant(std::int32_t{20}));

    // The amount goes in as a double and comes back in the same slot as a Currency, raised from
    // 2.00 to 2.50, the price of the 120-minute band. The total is left out.
    Arguments timeLeftArgs{Variant(2.0), Variant(std::int32_t{10}), Variant(std::int16_t{0})};
    const DispatchResult minutes = list->invoke(QStringLiteral("SessionTimeLeft"), CallKind::Method, timeLeftArgs);
    EXPECT_EQ(minutes.value(), Variant(std::int32_t{110}));
    EXPECT_EQ(timeLeftArgs[0], Variant(money("2.50")));

    EXPECT_TRUE(list->let(QStringLiteral("RATE"), Variant(1.5)).ok());
    EXPECT_EQ(list->rate, money("1.5"));
    // Text that is not a number cannot become a tariff type, and the refusal shows in the result.
    EXPECT_FALSE(list->let(QStringLiteral("plType"), Variant("many")).ok());
}

} // namespace
} // namespace ov
