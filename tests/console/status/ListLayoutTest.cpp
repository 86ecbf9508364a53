#include "console/statuslist/ListLayout.h"
#include "console/statuslist/ListViewCommands.h"

#include "common/settings/RegistryModule.h"
#include "tests/console/status/FakeStatusListControl.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace ov;
using namespace ov::console;
using namespace ov::console::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int ElapsedAt = 9;
constexpr int AmountAt = 3;

StatusFieldSettings fieldsWithElapsedAt9AndAmountAt3()
{
    StatusFieldSettings fields;
    std::int32_t position = 2;
    for (const char* id : StatusFieldSettings::ids()) {
        const QString name = QLatin1String(id);
        if (name == u"displayworkstationfield"_s)
            *fields.find(name) = {1, 1, 1500};
        else if (name == u"displayelapsedtimefield"_s)
            *fields.find(name) = {1, ElapsedAt, 900};
        else if (name == u"displayamountfield"_s)
            *fields.find(name) = {0, AmountAt, 900};
        else {
            if (position == AmountAt || position == ElapsedAt)
                ++position;
            if (position == AmountAt || position == ElapsedAt)
                ++position;
            *fields.find(name) = {1, position++, 900};
        }
    }
    return fields;
}

struct SentWidth {
    QString fieldId;
    float width;
    bool operator==(const SentWidth&) const = default;
};

class ListLayoutTest : public ::testing::Test {
protected:
    ov::test::TempFolder folder;
    CountingSettingsStore store;
    FakeStatusListControl list;
    StatusFieldSettings fields = fieldsWithElapsedAt9AndAmountAt3();
    int reloads = 0;
    std::vector<SentWidth> sent;
    ListLayout layout{list, store, fields, [this] { ++reloads; },
                      [this](const QString& id, float width) { sent.push_back({id, width}); }};
    FakeMenuItems viewModes{4};
    FakeMenuItems arrangeIcons{5};
    ListViewCommands commands{list, layout, viewModes, arrangeIcons};

    static QString stored(const QString& section, const QString& name)
    {
        return RegistryModule::GetRegSetting(section, name, u"<none>"_s);
    }
};

TEST_F(ListLayoutTest, LargeToSmallAndBackRestoresTheLargePositions)
{
    list.addRow(u"PC1"_s, {100, 200});
    list.addRow(u"PC2"_s, {300, 400});
    list.mode = 0;
    commands.chooseViewMode(1);
    list.row(u"PC1"_s)->place = {5000, 6000};

    commands.chooseViewMode(0);
    EXPECT_EQ(list.row(u"PC1"_s)->place, QPointF(100, 200));
    EXPECT_EQ(list.row(u"PC2"_s)->place, QPointF(300, 400));
    commands.chooseViewMode(1);
    EXPECT_EQ(list.row(u"PC1"_s)->place, QPointF(5000, 6000));
    EXPECT_EQ(stored(u"wsView"_s, u"LastView"_s), u"0"_s); // the view left last
}

TEST_F(ListLayoutTest, TheFirstRunLeavesTheIconsWhereTheyAreAndSetsTheirTexts)
{
    list.addRow(u"PC1"_s, {100, 200}, {{ElapsedAt, u"01:15"_s}, {AmountAt, u"2.50"_s}, {2, u"Billing"_s}});
    list.addRow(u"PC2"_s, {300, 400});
    list.mode = 0;
    layout.restore();

    EXPECT_EQ(list.positionWrites, 0);
    EXPECT_EQ(list.row(u"PC1"_s)->place, QPointF(100, 200));
    EXPECT_EQ(list.row(u"PC1"_s)->text, u"PC1: ET=01:15;  AM.= 2.50"_s);
    EXPECT_EQ(list.row(u"PC2"_s)->text, u"PC2: ET=;  AM.= "_s);
    EXPECT_EQ(list.refreshes, 1);
}

// A stored coordinate that does not convert leaves that coordinate; the other still applies.
TEST_F(ListLayoutTest, AStoredCoordinateThatIsNoSingleKeepsItsPlace)
{
    struct Case {
        QString top, left;
        QPointF expected;
    };
    const Case cases[] = {
        {u"1440"_s, u"720.5"_s, {720.5, 1440}},
        {u"abc"_s, u"720"_s, {720, 200}},
        {u"1e300"_s, u"-60"_s, {-60, 200}},
        {u"15"_s, QString(), {100, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top.toStdString());
        list.rows.clear();
        list.addRow(u"PC1"_s, {100, 200});
        RegistryModule::SaveRegSetting(u"wsViewPositionTop1"_s, u"PC1"_s, c.top);
        RegistryModule::SaveRegSetting(u"wsViewPositionLeft1"_s, u"PC1"_s, c.left);
        list.mode = 1;
        layout.restore();
        EXPECT_EQ(list.row(u"PC1"_s)->place, c.expected);
    }
}

// A workstation whose name no line of the settings file can hold as a name
// keeps no place; the others keep theirs.
TEST_F(ListLayoutTest, ClosingInListModeWritesTheModeTwoSectionsAndLastView)
{
    list.addRow(u"PC1"_s, {100.5, 200});
    list.addRow(u"PC=2"_s, {300, 400});
    list.addRow(u"[PC3]"_s, {500, 600});
    list.addRow(u"PC]4"_s, {700, 800});
    list.columnWidths = {{u"Name"_s, 1500.f}};
    list.mode = 2;
    layout.save();

    EXPECT_EQ(stored(u"wsViewPositionTop2"_s, u"PC1"_s), u"200"_s);
    EXPECT_EQ(stored(u"wsViewPositionLeft2"_s, u"PC1"_s), u"100.5"_s);
    EXPECT_EQ(stored(u"wsViewPositionTop2"_s, u"PC]4"_s), u"800"_s);
    EXPECT_EQ(stored(u"wsViewPositionLeft2"_s, u"PC]4"_s), u"700"_s);
    EXPECT_EQ(RegistryModule::GetRegSection(u"wsViewPositionTop2"_s).entries().size(), 2u);
    EXPECT_EQ(stored(u"wsView"_s, u"LastView"_s), u"2"_s);
    EXPECT_TRUE(RegistryModule::GetRegSection(u"wsViewPositionTop0"_s).isEmpty());
    EXPECT_TRUE(sent.empty());
}

TEST_F(ListLayoutTest, ClosingInReportModeSendsTheWidthsInOrderAndNoPositions)
{
    const char* keys[] = {"Name",   "State",   "BillID", "Customer",  "LogonTime",       "ElapsedTime",   "PriceList",
                          "Amount", "Payment", "Credit", "ActiveApp", "RemainingAmount", "RemainingTime", "AwardedPoints"};
    float width = 100;
    for (const char* key : keys)
        list.columnWidths[QLatin1String(key)] = width += 10;
    list.columnWidths[u"Payment"_s] = 0; // hidden
    list.addRow(u"PC1"_s, {100, 200});
    list.mode = 3;
    layout.save();

    const std::vector<SentWidth> expected = {
        {u"displayworkstationfield"_s, 110},     {u"displaystatefield"_s, 120},
        {u"displaybillidfield"_s, 130},          {u"displaycustomerfield"_s, 140},
        {u"displaylogontimefield"_s, 150},       {u"displayelapsedtimefield"_s, 160},
        {u"displaypricelistfield"_s, 170},       {u"displayamountfield"_s, 180},
        {u"displaypaymentfield"_s, 0},           {u"displaycreditfield"_s, 200},
        {u"displayactiveappfield"_s, 210},       {u"displayremainingamountfield"_s, 220},
        {u"displayremainingtimefield"_s, 230},   {u"displayawardedpointsfield"_s, 240}};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(stored(u"wsView"_s, u"LastView"_s), u"3"_s);
    EXPECT_TRUE(store.sectionWrites.isEmpty());

    // A column the list lacks sends nothing.
    sent.clear();
    list.columnWidths.remove(u"Credit"_s);
    layout.save();
    ASSERT_EQ(sent.size(), 13u);
    EXPECT_EQ(sent[9].fieldId, u"displayactiveappfield"_s);
}

TEST_F(ListLayoutTest, TheReportViewReloadsTheColumnSettingsAndShowsTheNames)
{
    list.addRow(u"PC1"_s, {100, 200}, {{ElapsedAt, u"01:15"_s}});
    list.row(u"PC1"_s)->text = u"PC1: ET=01:15;  AM.= "_s;
    RegistryModule::SaveRegSetting(u"wsViewPositionTop3"_s, u"PC1"_s, u"9000"_s);
    list.mode = 3;
    layout.restore();

    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(list.row(u"PC1"_s)->text, u"PC1"_s);
    EXPECT_EQ(list.positionWrites, 0);
    EXPECT_EQ(list.refreshes, 1);
}

// Per-value access would rewrite the settings file twice per row.
TEST_F(ListLayoutTest, FiveHundredRowsReadAndWriteEachSectionOnce)
{
    for (int i = 0; i < 500; ++i)
        list.addRow(u"PC%1"_s.arg(i), {10.0 * i, 20.0 * i});
    list.mode = 0;
    layout.save();
    for (FakeStatusListControl::Row& row : list.rows)
        row.place = {};
    layout.restore();

    const QHash<QString, int> once = {{u"wsViewPositionTop0"_s, 1}, {u"wsViewPositionLeft0"_s, 1}};
    EXPECT_EQ(store.sectionWrites, once);
    EXPECT_EQ(store.sectionReads, once);
    EXPECT_TRUE(store.valueReads.isEmpty());
    EXPECT_EQ(store.valueWrites, (QHash<QString, int>{{u"wsView"_s, 1}}));
    EXPECT_EQ(list.row(u"PC499"_s)->place, QPointF(4990, 9980));
    EXPECT_EQ(RegistryModule::GetRegSection(u"wsViewPositionLeft0"_s).entries().size(), 500u);
}

} // namespace
