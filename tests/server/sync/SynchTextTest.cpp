#include "server/sync/SynchText.h"

#include "common/automation/FormatSettings.h"
#include "tests/support/VariantPrinting.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

struct TextCase {
    const char* name;
    Variant value;
    std::optional<QString> text;
};

class ExportTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(ExportTextCases, GivesTheDocumentForm)
{
    EXPECT_EQ(exportText(GetParam().value), GetParam().text) << ::testing::PrintToString(GetParam().value);
}

AutomationDate at(int h, int m, int s) { return *AutomationDate::fromCivil(2024, 3, 1, h, m, s); }

INSTANTIATE_TEST_SUITE_P(
    Values, ExportTextCases,
    ::testing::Values(
        TextCase{"Null", Variant::null(), QString()}, TextCase{"Empty", Variant(), std::nullopt},
        TextCase{"True", Variant(true), QStringLiteral("True")}, TextCase{"False", Variant(false), QStringLiteral("False")},
        TextCase{"Int16", Variant(std::int16_t(-7)), QStringLiteral("-7")},
        TextCase{"Int32", Variant(std::int32_t(2147483647)), QStringLiteral("2147483647")},
        TextCase{"Currency", Variant(Currency::fromRaw(15000)), QStringLiteral("1.5")},
        TextCase{"CurrencyTenThousandth", Variant(Currency::fromRaw(1)), QStringLiteral("0.0001")},
        TextCase{"CurrencyLargeNegative", Variant(Currency::fromRaw(-1234567890000)), QStringLiteral("-123456789")},
        TextCase{"Double", Variant(1.5), QStringLiteral("1.5")},
        TextCase{"DoubleTenThousandth", Variant(0.0001), QStringLiteral("0.0001")},
        // No exponent, however small or large, and no group separators.
        TextCase{"DoubleSmall", Variant(0.0000125), QStringLiteral("0.0000125")},
        TextCase{"DoubleLargeNegative", Variant(-1.5e20), QStringLiteral("-150000000000000000000")},
        TextCase{"DoubleMillions", Variant(1234567.25), QStringLiteral("1234567.25")},
        // Fifteen significant digits: the binary fraction's tail goes.
        TextCase{"DoubleBinaryTail", Variant(0.1 + 0.2), QStringLiteral("0.3")},
        TextCase{"DoubleTwoThirds", Variant(2.0 / 3.0), QStringLiteral("0.666666666666667")},
        TextCase{"DoubleZero", Variant(0.0), QStringLiteral("0")},
        TextCase{"Float", Variant(float(0.1f)), QStringLiteral("0.1")},
        TextCase{"DateAtMidnight", Variant(at(0, 0, 0)), QStringLiteral("3/1/2024")},
        TextCase{"DateAndTime", Variant(at(13, 5, 9)), QStringLiteral("3/1/2024 1:05:09 PM")},
        TextCase{"TimeOnly", Variant(AutomationDate::fromTime(QTime(9, 30, 0))), QStringLiteral("9:30:00 AM")},
        TextCase{"Text", Variant(QStringLiteral("a & <b>")), QStringLiteral("a & <b>")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExportText, FractionsTakeTheConfiguredDecimalSeparator)
{
    FormatSettings comma;
    comma.decimalSeparator = u',';
    comma.groupSeparator = u'.';
    FormatSettings::setCurrent(comma);
    EXPECT_EQ(exportText(Variant(Currency::fromRaw(1234567))), QStringLiteral("123,4567"));
    EXPECT_EQ(exportText(Variant(1234.5)), QStringLiteral("1234,5"));
    FormatSettings::setCurrent(FormatSettings());
}

struct WholeCase {
    const char* name;
    const char* text;
    std::optional<std::int32_t> value;
};

class WholeNumberCases : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumberCases, ReadsAnyNumberRoundedHalfToEven)
{
    EXPECT_EQ(wholeNumber32(QString::fromLatin1(GetParam().text)), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Values, WholeNumberCases,
                         ::testing::Values(WholeCase{"Whole", "900", 900}, WholeCase{"Spaced", " 12 ", 12},
                                           WholeCase{"HalfDownToEven", "12.5", 12}, WholeCase{"HalfUpToEven", "13.5", 14},
                                           WholeCase{"Negative", "-3", -3}, WholeCase{"Empty", "", std::nullopt},
                                           WholeCase{"TrailingLetters", "12abc", std::nullopt},
                                           WholeCase{"Letters", "abc", std::nullopt},
                                           WholeCase{"BeyondThirtyTwoBits", "2147483648", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WholeNumber, SixteenBitsRefuseWhatDoesNotFit)
{
    EXPECT_EQ(wholeNumber16(QStringLiteral("32767")), std::int16_t(32767));
    EXPECT_EQ(wholeNumber16(QStringLiteral("32768")), std::nullopt);
}

} // namespace
} // namespace ov
