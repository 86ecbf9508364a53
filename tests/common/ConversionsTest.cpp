/*
 * Checks the conversions between Variant, text, numbers, money and dates, and the system clock,
 * mostly through tables of inputs and expected results. A refused value comes back as nullopt, so
 * bad inputs can stand in the same table as good ones. Some tests change shared state, the
 * FormatSettings or the TZ variable, and put it back before they end, because other tests expect
 * the default forms.
 */
#include "common/automation/Clock.h"
#include "common/automation/Conversions.h"
#include "common/automation/FormatSettings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <thread>
#include <vector>

namespace ov {
namespace {

TEST(Conversions, LeadingNumber)
{
    struct Case { const char* text; double value; };
    // Blanks are skipped even between digits, so "1 2" reads as 12. Reading stops at the first
    // character that cannot continue the number: "1.5e2x" gives 150, and "2e" gives 2 because its
    // exponent has no digits. Text without a leading number gives 0, not a refusal.
    const Case cases[] = {
        {"12abc", 12}, {"", 0}, {"abc", 0}, {" 5", 5}, {"-3.5kg", -3.5}, {"+7", 7},
        {"1 2", 12}, {"1.5e2x", 150}, {"2e", 2}, {".5", 0.5}, {"-", 0}, {"\t42\n", 42},
        {"9678", 9678}, {"0012", 12},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(Conversions, IntegerRoundsHalfToEvenAndRefusesOutOfRange)
{
    struct Case { Variant input; std::optional<std::int16_t> result; };
    // The even neighbour wins a tie, which decides the edges of the range: 32767.5 would become
    // 32768 and is refused, while -32768.5 becomes -32768 and fits. Raw currency counts
    // ten-thousandths, so 25000 is 2.5 and gives 2. Empty counts as 0, whereas Null is refused.
    const Case cases[] = {
        {Variant(32767.5), std::nullopt},
        {Variant(32767.4), 32767},
        {Variant(-32768.4), -32768},
        {Variant(-32768.5), -32768},
        {Variant(-32768.6), std::nullopt},
        {Variant(2.5), 2},
        {Variant(3.5), 4},
        {Variant(QStringLiteral("12")), 12},
        {Variant(QStringLiteral("12abc")), std::nullopt},
        {Variant(QStringLiteral("True")), -1},
        {Variant(Currency::fromRaw(25000)), 2},
        {Variant(Currency::fromRaw(-35000)), -4},
        {Variant(), 0},
        {Variant::null(), std::nullopt},
        {Variant(true), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toInteger(c.input), c.result) << textOf(c.input).toStdString();
}

TEST(Conversions, LongRange)
{
    EXPECT_EQ(toLong(Variant(2147483647.4)), 2147483647);
    // The tie goes to the even 2147483648, one more than 32 bits hold.
    EXPECT_EQ(toLong(Variant(2147483647.5)), std::nullopt);
    // Written as a subtraction because 2147483648 does not fit an int, so negating it would give a
    // wider type.
    EXPECT_EQ(toLong(Variant(-2147483648.5)), -2147483647 - 1);
    EXPECT_EQ(toLong(Variant(QStringLiteral(" -17 "))), -17);
}

TEST(Conversions, BooleanForms)
{
    struct Case { Variant input; std::optional<bool> result; };
    // Text that is not True or False in some letter case is read as a number, and anything but
    // zero is true. An Empty value is false, but the empty text is refused.
    const Case cases[] = {
        {Variant(QStringLiteral("True")), true},  {Variant(QStringLiteral("false")), false},
        {Variant(QStringLiteral("TRUE")), true},  {Variant(QStringLiteral("-1")), true},
        {Variant(QStringLiteral("0")), false},    {Variant(QStringLiteral("2.5")), true},
        {Variant(QStringLiteral("yes")), std::nullopt}, {Variant(QStringLiteral("")), std::nullopt},
        {Variant(std::int16_t(0)), false},        {Variant(), false},
        {Variant::null(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toBoolean(c.input), c.result) << textOf(c.input).toStdString();
}

TEST(Conversions, CurrencyFromTextIsExact)
{
    // 2.00025 is 20002.5 ten-thousandths, a tie that goes to the even 20002. The Double on the
    // next line must agree, although binary cannot hold 2.00025 exactly.
    EXPECT_EQ(toCurrency(Variant(QStringLiteral("2.00025")))->raw(), 20002);
    EXPECT_EQ(toCurrency(Variant(2.00025))->raw(), 20002);
    EXPECT_EQ(toCurrency(Variant(std::int32_t(3)))->raw(), 30000);
    EXPECT_FALSE(toCurrency(Variant(QStringLiteral("x"))).has_value());
}

TEST(Conversions, InfinityAndNotANumberAreNoNumbers)
{
    // The C library's strtod accepts these words; the conversions must not.
    for (const char* text : {"inf", "-inf", "nan", "NaN"}) {
        EXPECT_FALSE(toDouble(Variant(QString::fromLatin1(text))).has_value()) << text;
        EXPECT_FALSE(toLong(Variant(QString::fromLatin1(text))).has_value()) << text;
    }
}

TEST(Conversions, DefaultTextForms)
{
    struct Case { Variant input; const char* text; };
    // 0.1 + 0.2 differs from 0.3 only beyond the fifteenth digit, so it is written as 0.3; Single
    // stops at seven digits. A date at midnight is written without its time, and a bare time
    // without a date.
    const Case cases[] = {
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(1.5), "1.5"},
        {Variant(0.1 + 0.2), "0.3"},
        {Variant(1e16), "1E+16"},
        {Variant(0.00001), "1E-05"},
        {Variant(-2.0), "-2"},
        {Variant(1.0f / 3.0f), "0.3333333"},
        {Variant(std::int16_t(-5)), "-5"},
        {Variant(Currency::fromRaw(12500)), "1.25"},
        {Variant(*AutomationDate::fromCivil(2024, 3, 5, 14, 7, 9)), "3/5/2024 2:07:09 PM"},
        {Variant(*AutomationDate::fromCivil(2024, 3, 5)), "3/5/2024"},
        {Variant(AutomationDate::fromTime(QTime(9, 0))), "9:00:00 AM"},
        {Variant::null(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(c.input), QString::fromUtf8(c.text));
}

TEST(Conversions, NamedFormats)
{
    struct Case { double value; const char* standard; const char* currency; };
    // 0.125 is exact in binary and so a true tie: 0.13 shows that these formats round half away
    // from zero, unlike toInteger. A value that rounds to zero loses its sign, as -0.004 does.
    const Case cases[] = {
        {1234.5, "1,234.50", "$1,234.50"},
        {0.125, "0.13", "$0.13"},
        {-0.125, "-0.13", "-$0.13"},
        {-0.004, "0.00", "$0.00"},
        {1234567.891, "1,234,567.89", "$1,234,567.89"},
        {0, "0.00", "$0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatStandard(c.value), QString::fromUtf8(c.standard)) << c.value;
        EXPECT_EQ(formatCurrency(c.value), QString::fromUtf8(c.currency)) << c.value;
    }
    EXPECT_EQ(formatShortTime(*AutomationDate::fromCivil(2024, 1, 1, 9, 5)), QStringLiteral("09:05"));
}

TEST(Conversions, FormatSettingChangesTheForms)
{
    const FormatSettings saved = FormatSettings::current();
    FormatSettings german;
    german.decimalSeparator = u',';
    german.groupSeparator = u'.';
    german.shortDate = QStringLiteral("dd.MM.yyyy");
    FormatSettings::setCurrent(german);
    // EXPECT carries on after a failure, so the restoring line below is still reached; an ASSERT
    // would return before it.
    EXPECT_EQ(formatStandard(1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(textOf(Variant(*AutomationDate::fromCivil(2024, 3, 5))), QStringLiteral("05.03.2024"));
    FormatSettings::setCurrent(saved);
}

TEST(Conversions, DatesFromText)
{
    EXPECT_EQ(toDate(Variant(QStringLiteral("2024-03-05 14:07:09")))->toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(toDate(Variant(QStringLiteral("3/5/2024")))->date(), QDate(2024, 3, 5));
    EXPECT_EQ(toDate(Variant(QStringLiteral("3/5/2024 2:07:09 PM")))->time(), QTime(14, 7, 9));
    EXPECT_FALSE(toDate(Variant(QStringLiteral("soon"))).has_value());
    // A number is taken as the serial itself.
    EXPECT_DOUBLE_EQ(toDate(Variant(2.5))->serial(), 2.5);
}

// Runs a test body in a time zone with daylight saving, restoring the old one.
class InTimeZone {
public:
    explicit InTimeZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), saved_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // localtime_r need not look at TZ again by itself, so the C library is told of the change
        // here.
        tzset();
    }
    ~InTimeZone()
    {
        if (had_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // qgetenv gives empty bytes both for an unset and for an empty variable; the flag tells the
    // destructor which of the two to restore.
    bool had_;
    QByteArray saved_;
};

// A stored text is a wall-clock time: it reads as written even in the hour a
// daylight-saving change skips or repeats, and at month and year ends.
TEST(Conversions, DateTextsAreWallClockTimesWhateverTheTimeZone)
{
    // The guard needs a name: an unnamed temporary would restore the old zone at the end of this
    // statement.
    const InTimeZone berlin("Europe/Berlin");
    struct Case { const char* text; AutomationDate expected; };
    const Case cases[] = {
        {"3/31/2024 2:30:00 AM", *AutomationDate::fromCivil(2024, 3, 31, 2, 30)},   // skipped hour
        {"10/27/2024 2:30:00 AM", *AutomationDate::fromCivil(2024, 10, 27, 2, 30)}, // repeated hour
        {"2024-03-31 02:00:00", *AutomationDate::fromCivil(2024, 3, 31, 2, 0)},
        {"2024-03-31T02:59:59", *AutomationDate::fromCivil(2024, 3, 31, 2, 59, 59)},
        {"2/29/2024 11:59:59 PM", *AutomationDate::fromCivil(2024, 2, 29, 23, 59, 59)},
        {"12/31/2024 23:59", *AutomationDate::fromCivil(2024, 12, 31, 23, 59)},
        {"1/31/2025 0:00:00", *AutomationDate::fromCivil(2025, 1, 31)},
    };
    for (const Case& c : cases) {
        const auto parsed = toDate(Variant(QString::fromLatin1(c.text)));
        // ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(parsed->serial(), c.expected.serial()) << c.text;
    }
    // In turn: a day February lacks, hour 25, a doubled blank, and a letter after the AM marker.
    for (const char* text : {"2/30/2024 1:00:00 AM", "2024-03-31 25:00:00", "3/31/2024  2:30:00 AM", "3/31/2024 2:30 AMX"})
        EXPECT_FALSE(toDate(Variant(QString::fromLatin1(text))).has_value()) << text;
}

// The system clock looks the zone's offset up once a second per thread: a
// fresh thread in another zone reads that zone's wall clock, not UTC.
TEST(Conversions, SystemClockGivesTheWallClockOfTheLocalZone)
{
    const InTimeZone newYork("America/New_York");
    QDateTime clock, reference;
    std::thread([&] {
        reference = QDateTime::currentDateTime();
        clock = SystemClock::instance().now();
    }).join();
    // join() has ended the thread, so both values can be read here. The reference was taken first,
    // so the clock may lag behind it by nothing and lead it by up to a second.
    EXPECT_EQ(clock.offsetFromUtc(), reference.offsetFromUtc());
    // New York is behind UTC all year, so 0 would mean that the zone was not taken up.
    EXPECT_NE(clock.offsetFromUtc(), 0);
    EXPECT_LE(reference.msecsTo(clock), 1000);
    EXPECT_GE(reference.msecsTo(clock), 0);
    EXPECT_LE(std::abs(reference.time().msecsTo(clock.time())), 1000); // the same wall-clock time
}

} // namespace
} // namespace ov

namespace ov {
namespace {

// Figures of up to four decimals are written without printf: the text must be
// the fifteen-digit printf form for them and for their neighbours alike.
TEST(Conversions, DoubleTextIsTheFifteenDigitFormForEveryValue)
{
    // printf writes a negative zero as "-0", so zero is given its text by hand.
    const auto printfForm = [](double v) { return v == 0 ? QStringLiteral("0") : QString::asprintf("%.15G", v); };
    // The nextafter values lie right beside 2.5 and must still print as 2.5; 99999999999.9999 uses
    // all fifteen digits.
    std::vector<double> values = {0.0001, -0.0001, 0.00005, 0.00015, 0.1 + 0.2, 1.0 / 3, 99999999999.9999,
                                  100000000000.0, 1e11 - 0.5, 123456789.0001, 1234567890.015625, -7.25,
                                  std::nextafter(2.5, 3.0), std::nextafter(2.5, 2.0), 1e15, 1e-4, 9.99999999999999};
    std::uint64_t state = 88172645463325252ull; // xorshift: the same values on every run
    const auto next = [&state] { state ^= state << 13; state ^= state >> 7; state ^= state << 17; return state; };
    for (int i = 0; i < 20000; ++i) {
        // The remainder is made signed before the subtraction so that it can go below zero.
        // Divided by 10000, raw gives figures from -100000000 to just under 100000000.
        const auto raw = static_cast<std::int64_t>(next() % 2000000000000ull) - 1000000000000;
        values.push_back(static_cast<double>(raw) / 10000);                  // money-like figures
        values.push_back(static_cast<double>(raw) / 1000000);                // six decimals
        // The shift clears the sign and the top exponent bit and the mask sets the next two, so
        // the values run from 2^-255 to just under 2, never infinity or NaN.
        values.push_back(std::bit_cast<double>(next() >> 2 | 0x3000000000000000ull)); // anything
    }
    // ASSERT stops at the first mismatch instead of printing thousands.
    for (double v : values)
        ASSERT_EQ(formatNumber(v), printfForm(v)) << std::setprecision(17) << v;
}

// Writes one moment before, during and after a change of settings, so a form remembered from an
// earlier call would show up in either direction.
TEST(Conversions, DateTextFollowsAChangeOfTheFormsBackAndForth)
{
    const AutomationDate when = *AutomationDate::fromCivil(2024, 3, 5, 14, 7, 9);
    const FormatSettings saved = FormatSettings::current();
    EXPECT_EQ(formatGeneralDate(when), QStringLiteral("3/5/2024 2:07:09 PM"));
    // Copied from the saved settings so that only the two forms set below differ.
    FormatSettings other = saved;
    other.shortDate = QStringLiteral("dd.MM.yyyy");
    other.longTime = QStringLiteral("HH:mm:ss");
    FormatSettings::setCurrent(other);
    EXPECT_EQ(formatGeneralDate(when), QStringLiteral("05.03.2024 14:07:09"));
    FormatSettings::setCurrent(saved);
    EXPECT_EQ(formatGeneralDate(when), QStringLiteral("3/5/2024 2:07:09 PM"));
}

} // namespace
} // namespace ov
