#include "server/sync/SynchText.h"

#include "common/automation/FormatSettings.h"
#include "tests/support/VariantPrinting.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

struct TextCase {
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
        TextCase{Variant::null(), QString()}, TextCase{Variant(), std::nullopt},
        TextCase{Variant(true), QStringLiteral("True")}, TextCase{Variant(false), QStringLiteral("False")},
        TextCase{Variant(std::int16_t(-7)), QStringLiteral("-7")},
        TextCase{Variant(std::int32_t(2147483647)), QStringLiteral("2147483647")},
        TextCase{Variant(Currency::fromRaw(15000)), QStringLiteral("1.5")},
        TextCase{Variant(Currency::fromRaw(1)), QStringLiteral("0.0001")},
        TextCase{Variant(Currency::fromRaw(-1234567890000)), QStringLiteral("-123456789")},
        TextCase{Variant(1.5), QStringLiteral("1.5")}, TextCase{Variant(0.0001), QStringLiteral("0.0001")},
        // No exponent, however small or large, and no group separators.
        TextCase{Variant(0.0000125), QStringLiteral("0.0000125")},
        TextCase{Variant(-1.5e20), QStringLiteral("-150000000000000000000")},
        TextCase{Variant(1234567.25), QStringLiteral("1234567.25")},
        // Fifteen significant digits: the binary fraction's tail goes.
        TextCase{Variant(0.1 + 0.2), QStringLiteral("0.3")},
        TextCase{Variant(2.0 / 3.0), QStringLiteral("0.666666666666667")},
        TextCase{Variant(0.0), QStringLiteral("0")}, TextCase{Variant(float(0.1f)), QStringLiteral("0.1")},
        TextCase{Variant(at(0, 0, 0)), QStringLiteral("3/1/2024")},
        TextCase{Variant(at(13, 5, 9)), QStringLiteral("3/1/2024 1:05:09 PM")},
        TextCase{Variant(AutomationDate::fromTime(QTime(9, 30, 0))), QStringLiteral("9:30:00 AM")},
        TextCase{Variant(QStringLiteral("a & <b>")), QStringLiteral("a & <b>")}));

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
    const char* text;
    std::optional<std::int32_t> value;
};

class WholeNumberCases : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumberCases, ReadsAnyNumberRoundedHalfToEven)
{
    EXPECT_EQ(wholeNumber32(QString::fromLatin1(GetParam().text)), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Values, WholeNumberCases,
                         ::testing::Values(WholeCase{"900", 900}, WholeCase{" 12 ", 12}, WholeCase{"12.5", 12},
                                           WholeCase{"13.5", 14}, WholeCase{"-3", -3}, WholeCase{"", std::nullopt},
                                           WholeCase{"12abc", std::nullopt}, WholeCase{"abc", std::nullopt},
                                           WholeCase{"2147483648", std::nullopt}));

TEST(WholeNumber, SixteenBitsRefuseWhatDoesNotFit)
{
    EXPECT_EQ(wholeNumber16(QStringLiteral("32767")), std::int16_t(32767));
    EXPECT_EQ(wholeNumber16(QStringLiteral("32768")), std::nullopt);
}

} // namespace
} // namespace ov
