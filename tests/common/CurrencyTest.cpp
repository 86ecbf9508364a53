/*
 * Holds Currency to fixed-point arithmetic, where raw() is the amount times 10000 in a 64-bit
 * integer. Amounts enter as doubles, text or Variants, and one that does not fit comes back as an
 * empty optional, not clamped. Rounding to four decimals sends ties to the even neighbour, in
 * conversions as in products and quotients, and roundHalfEven is held to that rule on its own.
 */
#include "common/automation/Conversions.h"
#include "common/automation/Currency.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(Currency, FromDoubleRoundsHalfToEven)
{
    // 0.12345 is 1234.5 raw units, a tie that goes to the even 1234; -1.23456 is -12345.6 units
    // and goes to the nearest, -12346.
    struct Case { double input; std::int64_t raw; };
    const Case cases[] = {
        {0.12345, 1234},   {2.00025, 20002},  {1.00005, 10001},  {-2.00015, -20002},
        {0.00005, 0},      {-0.00005, 0},     {0.5, 5000},
        {1.2, 12000},      {0.1, 1000},       {-1.23456, -12346}, {0, 0},
    };
    for (const Case& c : cases) {
        const auto value = Currency::fromDouble(c.input);
        // Ends the test on an empty optional, which the next line would dereference.
        ASSERT_TRUE(value.has_value()) << c.input;
        EXPECT_EQ(value->raw(), c.raw) << c.input;
    }
}

TEST(Currency, FromDoubleRefusesWhatDoesNotFit)
{
    // 1e15 would need a raw value of 1e19, past the 64-bit limit of about 9.22e18;
    // 922337203685477.0 needs 9223372036854770000 and still fits.
    EXPECT_FALSE(Currency::fromDouble(1e15).has_value());
    EXPECT_FALSE(Currency::fromDouble(-1e15).has_value());
    EXPECT_FALSE(Currency::fromDouble(std::nan("")).has_value());
    EXPECT_TRUE(Currency::fromDouble(922337203685477.0).has_value());
}

// A text is taken exactly up to each end of the range and refused past it,
// whether it is read as decimals or, failing that, as a double.
TEST(Currency, TheRangeEndsAlikeOnBothSides)
{
    struct Case { const char* text; std::optional<Currency> value; };
    const Case cases[] = {
        {"922337203685477.5807", Currency::max()}, {"-922337203685477.5808", Currency::min()},
        {"922337203685477.5808", std::nullopt},     {"-922337203685477.5809", std::nullopt},
        {"922337203685477.6", std::nullopt},        {"-922337203685477.6", std::nullopt},
        {"9.223372036854775808e14", std::nullopt},  {"-9.223372036854775809e14", std::nullopt},
        {"1e16", std::nullopt},                     {"-1e16", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toCurrency(Variant(QString::fromLatin1(c.text))), c.value) << c.text;
    // Doubles of this size lie 0.125 apart, so both literals become 922337203685477.625 in
    // magnitude and fall outside the range, though the same digits are accepted as text.
    EXPECT_FALSE(Currency::fromDouble(-922337203685477.5808).has_value());
    EXPECT_FALSE(Currency::fromDouble(922337203685477.5807).has_value());
}

TEST(Currency, AdditionIsExact)
{
    // Starts at zero; three times raw 1000 is exactly 3000, where summing the double 0.1 gives
    // slightly more than 0.3.
    Currency sum;
    for (int i = 0; i < 3; ++i)
        sum += *Currency::fromDouble(0.1);
    EXPECT_EQ(sum, *Currency::fromText(QStringLiteral("0.3")));
    EXPECT_EQ(sum.toString(), QStringLiteral("0.3"));
}

TEST(Currency, TextRoundTripsAndRoundsExtraDecimalsHalfToEven)
{
    // Without a raw value the text must be refused, and back is not looked at.
    struct Case { const char* text; std::optional<std::int64_t> raw; const char* back; };
    const Case cases[] = {
        {"922337203685477.5807", INT64_MAX, "922337203685477.5807"},
        {"-922337203685477.5808", INT64_MIN, "-922337203685477.5808"},
        {"922337203685477.5808", std::nullopt, ""},
        {"2.00025", 20002, "2.0002"},
        {"2.00035", 20004, "2.0004"},
        {"2.000250001", 20003, "2.0003"},
        {" -1.5 ", -15000, "-1.5"},
        {"7", 70000, "7"},
        {".25", 2500, "0.25"},
        {"", std::nullopt, ""},
        {"1.2.3", std::nullopt, ""},
        {"abc", std::nullopt, ""},
        {"-", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto value = Currency::fromText(QString::fromUtf8(c.text));
        ASSERT_EQ(value.has_value(), c.raw.has_value()) << c.text;
        if (!value)
            continue;
        EXPECT_EQ(value->raw(), *c.raw) << c.text;
        EXPECT_EQ(value->toString(), QString::fromUtf8(c.back)) << c.text;
    }
}

TEST(Currency, ProductsAndQuotientsRoundHalfToEven)
{
    // 0.0001 per hour for half an hour is 0.00005: the tie goes to 0.
    EXPECT_EQ(Currency::fromRaw(1).multipliedBy(0.5)->raw(), 0);
    // 1.5 raw units tie as well, but here the even neighbour is the upper one.
    EXPECT_EQ(Currency::fromRaw(1).multipliedBy(1.5)->raw(), 2);
    EXPECT_EQ(Currency::fromWhole(3).dividedBy(2)->raw(), 15000);
    // -10000 / 3 is -3333.33 raw units, so the nearest is -3333.
    EXPECT_EQ(Currency::fromWhole(-1).dividedBy(3)->raw(), -3333);
    EXPECT_FALSE(Currency::fromRaw(5).dividedBy(0).has_value());
}

TEST(RoundHalfEven, Ties)
{
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(-3.5), -4);
    EXPECT_EQ(roundHalfEven(-2.4), -2);
    EXPECT_EQ(roundHalfEven(2.6), 3);
}

} // namespace
} // namespace ov
