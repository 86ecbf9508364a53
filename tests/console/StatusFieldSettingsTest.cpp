/*
 * Checks how an XML document of status fields is read into a fixed set of records found by id. The
 * helpers build the document text and a settings object whose records all hold one known value, so
 * a test can tell a record that was written from one left alone. The parameterized cases compare
 * every known id after a read, including reads that fail halfway. The last test switches the
 * process-wide number format and puts it back.
 */
#include "common/automation/FormatSettings.h"
#include "console/statuslist/StatusFieldSettings.h"

#include <gtest/gtest.h>

using ov::FormatSettings;
using ov::console::StatusFieldSetting;
using ov::console::StatusFieldSettings;

namespace {

QString field(const char* id, const char* display, const char* position, const char* width)
{
    // The values go in without XML escaping, so a case must not pass markup characters unless it
    // means to alter the document.
    return QStringLiteral("<Field><ID>%1</ID><Display>%2</Display><Position>%3</Position><Width>%4</Width></Field>")
        .arg(QLatin1String(id), QLatin1String(display), QLatin1String(position), QLatin1String(width));
}

QString fields(const QString& inside)
{
    return QStringLiteral("<Fields>") + inside + QStringLiteral("</Fields>");
}

StatusFieldSettings loaded(const StatusFieldSetting& every)
{
    StatusFieldSettings settings;
    // find gives a pointer into settings, so the assignment changes the record itself. It is not
    // checked for null here, which holds only while find knows each id that ids() lists.
    for (const char* id : StatusFieldSettings::ids())
        *settings.find(QLatin1String(id)) = every;
    return settings;
}

// Display, Position and Width of a record before the read. In the case with the width "wide" the
// expected 99.0 is this value still in place, beside the new display 0 and position 5.
const StatusFieldSetting old{1, 9, 99.0};

} // namespace

TEST(StatusFieldSettings, EveryRecordIsZeroBeforeTheFirstLoadAndIdsAreExact)
{
    StatusFieldSettings settings;
    EXPECT_EQ(*settings.find(QStringLiteral("displaycreditfield")), StatusFieldSetting{});
    EXPECT_EQ(settings.find(QStringLiteral("DisplayCreditField")), nullptr);
    EXPECT_EQ(settings.find(QStringLiteral("displayunknownfield")), nullptr);
}

// One document with the result of read and the records it changes. The name becomes part of the
// test's name, so it must be unique and hold only characters that GoogleTest accepts there.
struct ReadCase {
    const char* name;
    QString document;
    bool ok;
    // Expected records after the read, by id; ids not listed keep `old`.
    std::vector<std::pair<const char*, StatusFieldSetting>> changed;
};

class StatusFieldSettingsRead : public testing::TestWithParam<ReadCase> {};

TEST_P(StatusFieldSettingsRead, StopsAtTheFirstFailureLeavingTheMixedState)
{
    StatusFieldSettings settings = loaded(old);
    EXPECT_EQ(settings.read(GetParam().document), GetParam().ok);
    // Going through all ids, not just the changed ones, also catches a read that writes to the
    // wrong record.
    for (const char* id : StatusFieldSettings::ids()) {
        StatusFieldSetting expected = old;
        for (const auto& [changedId, value] : GetParam().changed) {
            // The ids are C strings; wrapping them compares their text, where a plain == would
            // compare addresses.
            if (QLatin1String(changedId) == QLatin1String(id))
                expected = value;
        }
        EXPECT_EQ(*settings.find(QLatin1String(id)), expected) << id;
    }
}

// Fields are taken in document order and each value is stored as it is read. With the width "wide"
// the state field before it is complete, the bill id field is half new, and the credit field after
// it stays old. A display of 40000 exceeds the signed 16-bit maximum of 32767 and fails before
// anything of its record is stored.
INSTANTIATE_TEST_SUITE_P(
    Documents, StatusFieldSettingsRead,
    testing::Values(
        ReadCase{"TwoFields",
                 fields(field("displaystatefield", "1", "3", "1200.5") + field("displaycreditfield", "0", "11", "0")),
                 true,
                 {{"displaystatefield", {1, 3, 1200.5}}, {"displaycreditfield", {0, 11, 0}}}},
        ReadCase{"UnknownIdChangesNothing", fields(field("displayfoofield", "1", "2", "3")), true, {}},
        ReadCase{"IdInOtherCaseIsUnknown", fields(field("DisplayStateField", "1", "2", "3")), true, {}},
        ReadCase{"TheLastOfTwoWins",
                 fields(field("displaystatefield", "1", "2", "3") + field("displaystatefield", "0", "4", "5")),
                 true,
                 {{"displaystatefield", {0, 4, 5}}}},
        ReadCase{"WidthNotANumberKeepsNewDisplayAndPosition",
                 fields(field("displaystatefield", "1", "2", "30") + field("displaybillidfield", "0", "5", "wide") +
                        field("displaycreditfield", "1", "6", "7")),
                 false,
                 {{"displaystatefield", {1, 2, 30}}, {"displaybillidfield", {0, 5, 99.0}}}},
        ReadCase{"DisplayBeyond16Bits", fields(field("displaystatefield", "40000", "2", "3")), false, {}},
        ReadCase{"MissingChild",
                 fields(QStringLiteral("<Field><ID>displaystatefield</ID><Display>1</Display></Field>")), false, {}},
        ReadCase{"NoDocument", QStringLiteral("not xml <"), false, {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(StatusFieldSettings, WidthsAreReadWithTheServersDecimalSeparator)
{
    // The format is shared by the whole process, so it must be restored before the test ends. Keep
    // the checks in between non-fatal: an ASSERT that failed there would return early and leave
    // the comma format to later tests.
    const FormatSettings saved = FormatSettings::current();
    FormatSettings comma = saved;
    comma.decimalSeparator = u',';
    comma.groupSeparator = u'.';
    FormatSettings::setCurrent(comma);
    StatusFieldSettings settings;
    EXPECT_TRUE(settings.read(fields(field("displayamountfield", "1", "8", "1200,5"))));
    EXPECT_FALSE(settings.read(fields(field("displaypaymentfield", "1", "9", "1200.5"))));
    FormatSettings::setCurrent(saved);
    EXPECT_EQ(settings.find(QStringLiteral("displayamountfield"))->Width, 1200.5);
    // The refused width "1200.5" came after the position, so the 9 is already stored while the
    // width keeps the zero of a fresh record.
    EXPECT_EQ(settings.find(QStringLiteral("displaypaymentfield"))->Position, 9);
    EXPECT_EQ(settings.find(QStringLiteral("displaypaymentfield"))->Width, 0.0);
}
