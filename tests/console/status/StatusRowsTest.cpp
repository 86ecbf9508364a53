/*
 * Checks how rows of a workstation status list are built from XML status documents or object
 * values, and how later documents change them in place. The helpers compose the XML and a settings
 * object with scrambled column positions; a test hands the settings to a StatusRows, feeds it
 * documents and reads the cells back by column key. The builder and cellOf must use the same
 * settings, because a cell's position comes from them. Further tests cover the table from state to
 * text and icon, and the formatting of cell texts.
 */
#include "common/automation/Conversions.h"
#include "console/statuslist/StatusFieldSettings.h"
#include "console/statuslist/StatusCellText.h"
#include "console/statuslist/StatusColumns.h"
#include "console/statuslist/StatusRows.h"
#include "console/statuslist/WorkstationStateLook.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace ov;
using namespace ov::console;

namespace {

// Positions in no column-table order, so a cell written at the wrong position shows.
StatusFieldSettings scrambledSettings(std::int16_t stateDisplay = 1)
{
    // The thirteen positions run from 2 to 14 without a repeat, and the workstation field takes 1.
    // A repeated position would make two columns share one cell, and the tests could no longer
    // tell them apart.
    const std::map<std::string, std::int32_t> positions{
        {"displaystatefield", 14},      {"displaybillidfield", 13},       {"displaycustomerfield", 12},
        {"displaylogontimefield", 11},  {"displayelapsedtimefield", 9},   {"displaypricelistfield", 10},
        {"displayamountfield", 3},      {"displaypaymentfield", 8},       {"displaycreditfield", 7},
        {"displayactiveappfield", 6},   {"displayremainingtimefield", 5}, {"displayremainingamountfield", 4},
        {"displayawardedpointsfield", 2}};
    StatusFieldSettings settings;
    *settings.find(QStringLiteral("displayworkstationfield")) = {1, 1, 1500.0};
    // The result of find is dereferenced unchecked, so an id added to the map must be one that the
    // settings know.
    for (const auto& [id, position] : positions)
        *settings.find(QString::fromStdString(id)) = {1, position, 1000.0};
    // Must follow the loop, which assigns the whole entry and would overwrite the requested
    // Display with 1.
    settings.find(QStringLiteral("displaystatefield"))->Display = stateDisplay;
    return settings;
}

// Goes from column key to field id to position, so tests name columns and stay independent of the
// scrambled order. An unknown key records a failure and yields an empty text, so the test fails
// even where an empty cell is expected.
QString cellOf(const WorkstationRow& row, const StatusFieldSettings& settings, const char* key)
{
    for (const StatusColumn& column : statusColumns())
        if (QLatin1String(column.key) == QLatin1String(key))
            return row.cell(positionOf(settings, column.fieldId));
    ADD_FAILURE() << "no column " << key;
    return {};
}

// Used both to fill the LogonTime element and to find that text again when a test replaces it. The
// date must be a valid one, since the result of fromCivil is dereferenced.
QString logonText()
{
    return formatGeneralDate(*AutomationDate::fromCivil(2026, 12, 14, 17, 45));
}

QString billingNode(const QString& name, const QString& state, const QString& isVirtual)
{
    // The markers are filled by number, not by their place in the text, so %4 may stand before %3.
    // Both remaining values are -1, which the time and amount columns show differently.
    return QStringLiteral("<Workstation><Name>%1</Name><State>%2</State><BillID>77</BillID><Customer>emp7</Customer>"
                          "<LogonTime>%4</LogonTime><ElapsedTime>75</ElapsedTime><PriceList>Day</PriceList>"
                          "<TotalAmount>1234.5</TotalAmount><Payment>10</Payment><Credit>Unlimited</Credit>"
                          "<ActiveApp>Chess</ActiveApp><Virtual>%3</Virtual><RemainingTime>-1</RemainingTime>"
                          "<RemainingAmount>-1</RemainingAmount><AwardedPoints>3.5</AwardedPoints></Workstation>")
        .arg(name, state, isVirtual, logonText());
}

// Leaves out the bill elements altogether and sends Customer empty, so a blank bill cell here
// comes from a missing element and not from an empty one.
QString idleNode(const QString& name, const QString& state, const QString& isVirtual)
{
    return QStringLiteral("<Workstation><Name>%1</Name><State>%2</State><Customer></Customer>"
                          "<ActiveApp>Desktop</ActiveApp><Virtual>%3</Virtual></Workstation>")
        .arg(name, state, isVirtual);
}

QString statusDocument(const QString& nodes)
{
    return QStringLiteral("<WorkstationsStatus>") + nodes + QStringLiteral("</WorkstationsStatus>");
}

QString updateTimeDocument(const QString& name, const QString& elapsed, const QString& amount,
                           const QString& remainingTime, const QString& remainingAmount)
{
    // The price list arrives as Rate and the amount as Amount, where a status document has
    // PriceList and TotalAmount. Night and 2 differ from the Day and 3.5 of billingNode, so a cell
    // that was not rewritten is noticed.
    return QStringLiteral("<UpdateTime><Workstation><Name>%1</Name><ElapsedTime>%2</ElapsedTime><Rate>Night</Rate>"
                          "<Amount>%3</Amount><RemainingAmount>%5</RemainingAmount><RemainingTime>%4</RemainingTime>"
                          "<AwardedPoints>2</AwardedPoints></Workstation></UpdateTime>")
        .arg(name, elapsed, amount, remainingTime, remainingAmount);
}

} // namespace

TEST(WorkstationStateLook, PhysicalAndVirtualStatesGiveTheirTextAndIcon)
{
    struct Case {
        std::int32_t state;
        bool isVirtual;
        const char* text;
        int icon;
    };
    // The virtual flag changes the look for most states: state 1 is "Billing" with icon 2 on a
    // physical workstation but "In Use" with icon 6 on a virtual one. States 0 and 2 fall together
    // as "Idle" when virtual, and state 15 ignores the flag.
    const Case cases[] = {
        {1, false, "Billing", 2},          {1, true, "In Use", 6},
        {-1, false, "Disconnected", 3},    {-1, true, "Disconnected", 7},
        {2, false, "Idle-Disabled", 4},    {2, true, "Idle", 5},
        {0, false, "Idle-Enabled", 1},     {0, true, "Idle", 5},
        {13, false, "No Active Shift", 3}, {13, true, "No Active Shift", 7},
        {15, false, "In Use", 2},          {15, true, "In Use", 2},
    };
    for (const Case& c : cases) {
        const auto look = WorkstationStateLook::of(c.state, c.isVirtual);
        // An assertion rather than an expectation, because look is dereferenced next.
        ASSERT_TRUE(look) << c.state;
        EXPECT_EQ(look->text, QLatin1String(c.text)) << c.state << ' ' << c.isVirtual;
        EXPECT_EQ(look->icon, c.icon) << c.state << ' ' << c.isVirtual;
    }
    // A state outside the table gives an empty result instead of a default look, which lets a row
    // keep what it already has.
    for (const std::int32_t unknown : {4, 3, 99, -2})
        EXPECT_FALSE(WorkstationStateLook::of(unknown, false)) << unknown;
}

TEST(StatusRows, RebuildAppliesTheStateTableAndLeavesUnknownStatesAsNewRows)
{
    const StatusFieldSettings settings = scrambledSettings();
    const auto rows = StatusRows(settings).fromStatusDocument(
        statusDocument(billingNode("V1", "1", "1") + idleNode("PC15", "15", "0") + idleNode("PC4", "4", "0")));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(cellOf(rows[0], settings, "State"), "In Use");
    // V1 and PC15 both read "In Use", so the icon, 6 against 2, is what tells the virtual state 1
    // from state 15.
    EXPECT_EQ(rows[0].largeIcon, 6);
    EXPECT_EQ(rows[0].smallIcon, 6);
    EXPECT_EQ(cellOf(rows[1], settings, "State"), "In Use");
    EXPECT_EQ(rows[1].largeIcon, 2);
    EXPECT_EQ(rows[2].key, "PC4");
    EXPECT_EQ(rows[2].label, "PC4");
    // State 4 is not in the table, so the row keeps the values of a new one: no state text, large
    // icon 1 and small icon 4.
    EXPECT_EQ(cellOf(rows[2], settings, "State"), "");
    EXPECT_EQ(rows[2].largeIcon, 1);
    EXPECT_EQ(rows[2].smallIcon, 4);
}

TEST(StatusRows, InPlaceUpdateWithAnUnknownStateKeepsWhatTheRowShowed)
{
    const StatusFieldSettings settings = scrambledSettings();
    const StatusRows builder(settings);
    auto rows = builder.fromStatusDocument(statusDocument(billingNode("PC1", "1", "0")));
    // State 4 again, but now the row already shows "Billing"; an update in place must not reset it
    // to the look of a new row.
    builder.updateFromStatusDocument(statusDocument(idleNode("PC1", "4", "0")), rows);
    EXPECT_EQ(cellOf(rows[0], settings, "State"), "Billing");
    EXPECT_EQ(rows[0].largeIcon, 2);
    EXPECT_EQ(rows[0].smallIcon, 2);
    EXPECT_EQ(cellOf(rows[0], settings, "ActiveApp"), "Desktop"); // the other cells are still written
    // A known state does replace the look, and the virtual flag is taken from the new document:
    // state 2 gives "Idle" and icon 5, not "Idle-Disabled" and icon 4.
    builder.updateFromStatusDocument(statusDocument(idleNode("PC1", "2", "1")), rows);
    EXPECT_EQ(cellOf(rows[0], settings, "State"), "Idle");
    EXPECT_EQ(rows[0].largeIcon, 5);
}

TEST(StatusRows, EveryDocumentCellLandsAtItsPositionInItsFormat)
{
    const StatusFieldSettings settings = scrambledSettings();
    const auto rows = StatusRows(settings).fromStatusDocument(statusDocument(billingNode("PC1", "1", "0")));
    ASSERT_EQ(rows.size(), 1u);
    // 75 minutes become 01:15, the logon date is cut to its time, and amounts get a thousands
    // separator and two decimals. Credit may hold a word and passes through. The same -1 blanks
    // RemainingTime but is shown as -1.00 in RemainingAmount.
    const std::map<std::string, QString> expected{
        {"State", "Billing"},     {"BillID", "77"},       {"Customer", "emp7"},   {"LogonTime", "17:45"},
        {"ElapsedTime", "01:15"}, {"PriceList", "Day"},   {"Amount", "1,234.50"}, {"Payment", "10.00"},
        {"Credit", "Unlimited"},  {"ActiveApp", "Chess"}, {"RemainingTime", ""},  {"RemainingAmount", "-1.00"},
        {"AwardedPoints", "3.50"}};
    for (const auto& [key, text] : expected)
        EXPECT_EQ(cellOf(rows[0], settings, key.c_str()), text) << key;
}

TEST(StatusRows, AWorkstationWithoutABillHasEmptyBillCells)
{
    const StatusFieldSettings settings = scrambledSettings();
    const auto rows = StatusRows(settings).fromStatusDocument(statusDocument(idleNode("PC2", "0", "0")));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(cellOf(rows[0], settings, "State"), "Idle-Enabled");
    EXPECT_EQ(cellOf(rows[0], settings, "ActiveApp"), "Desktop");
    for (const char* key : {"BillID", "LogonTime", "ElapsedTime", "PriceList", "Amount", "Payment", "Credit",
                            "RemainingTime", "RemainingAmount", "AwardedPoints"})
        EXPECT_EQ(cellOf(rows[0], settings, key), "") << key;
    // With both values empty just the separators remain: two blanks after the first colon plus the
    // one closing that part make three, and the logon part ends in two.
    EXPECT_EQ(rows[0].tooltip, "Current Customer:   Logon Time:  ");
}

TEST(StatusRows, ADocumentThatDoesNotParseGivesNoRowsAndAnUnknownNameChangesNoRow)
{
    const StatusFieldSettings settings = scrambledSettings();
    const StatusRows builder(settings);
    // The unclosed elements make the whole document fail, so no partial row comes out.
    EXPECT_TRUE(builder.fromStatusDocument(QStringLiteral("<WorkstationsStatus><Workstation>")).empty());
    auto rows = builder.fromStatusDocument(statusDocument(billingNode("PC1", "1", "0")));
    // A copy, because both updates work directly on rows.
    const auto before = rows;
    builder.updateFromStatusDocument(statusDocument(idleNode("PC9", "0", "0")), rows);
    // With false, a matching row would get a new label, so the label comparison below also shows
    // that PC9 was not matched to PC1.
    builder.updateTime(updateTimeDocument("PC9", "5", "1", "1", "1"), rows, false);
    EXPECT_EQ(rows[0].cells, before[0].cells);
    EXPECT_EQ(rows[0].label, before[0].label);
    EXPECT_EQ(rows[0].tooltip, before[0].tooltip);
}

TEST(StatusRows, AValueThatDoesNotConvertLeavesItsCellAsItWas)
{
    const StatusFieldSettings settings = scrambledSettings();
    const StatusRows builder(settings);
    auto rows = builder.fromStatusDocument(statusDocument(billingNode("PC1", "1", "0")));
    QString broken = billingNode("PC1", "1", "0");
    // The searched text must match what billingNode writes exactly; replace does nothing without a
    // match, and the old values expected below would then prove nothing.
    broken.replace(logonText(), QStringLiteral("not a date"));
    broken.replace(QStringLiteral("<TotalAmount>1234.5<"), QStringLiteral("<TotalAmount>lots<"));
    builder.updateFromStatusDocument(statusDocument(broken), rows);
    // A failed conversion neither blanks the cell nor shows the raw text; the value from the first
    // document stays.
    EXPECT_EQ(cellOf(rows[0], settings, "LogonTime"), "17:45");
    EXPECT_EQ(cellOf(rows[0], settings, "Amount"), "1,234.50");
}

TEST(StatusCellText, ElapsedMinutesAreATimeOfDayAndNumbersAreStandard)
{
    // The hours wrap after a day: 1500 minutes are 1440 plus 60 and show as 01:00, while 1440
    // shows as 00:00.
    const std::pair<std::int32_t, const char*> elapsed[] = {{75, "01:15"}, {1500, "01:00"}, {0, "00:00"},
                                                             {1439, "23:59"}, {1440, "00:00"}};
    for (const auto& [minutes, text] : elapsed)
        EXPECT_EQ(StatusCellText::elapsedTime(minutes), QLatin1String(text)) << minutes;
    const std::pair<double, const char*> standard[] = {{1234.5, "1,234.50"}, {-1, "-1.00"}, {0.005, "0.01"}};
    for (const auto& [value, text] : standard)
        EXPECT_EQ(StatusCellText::standard(value), QLatin1String(text)) << value;
}

TEST(StatusCellText, BlankIfNegativeBlanksNegativesAndTextsWithoutANumber)
{
    struct Case {
        Variant value;
        QString text;
    };
    // Negative numbers are blanked whether they come as text or as a number, and so is text that
    // holds no number. Zero is not negative and stays visible.
    const Case cases[] = {
        {Variant(QStringLiteral("-1")), ""}, {Variant(QStringLiteral("45")), "45"}, {Variant(-0.5), ""},
        {Variant(0), "0"},                   {Variant(QStringLiteral("abc")), ""},  {Variant(QString()), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(StatusCellText::BlankIfNegative(c.value)), c.text) << textOf(c.value).toStdString();
}

TEST(StatusRows, RemainingTimeAndAmountFromTheObjectsAndFromTheDocuments)
{
    const StatusFieldSettings settings = scrambledSettings();
    const StatusRows builder(settings);
    WorkstationObjectValues values;
    values.wsName = QStringLiteral("PC1");
    values.wsState = Variant(1);
    values.wsVirtual = Variant(0);
    values.cells[9] = Variant(45);  // remaining time
    values.cells[10] = Variant(-1); // remaining amount: unlimited credit
    std::vector<WorkstationRow> rows{builder.fromObjects(values)};
    EXPECT_EQ(cellOf(rows[0], settings, "RemainingTime"), "45");
    // From objects a negative remaining amount is blanked, whereas the time update below writes
    // the same -1 as -1.00.
    EXPECT_EQ(cellOf(rows[0], settings, "RemainingAmount"), "");

    builder.updateTime(updateTimeDocument("PC1", "75", "12.5", "-1", "-1"), rows, true);
    EXPECT_EQ(cellOf(rows[0], settings, "RemainingTime"), "");
    EXPECT_EQ(cellOf(rows[0], settings, "RemainingAmount"), "-1.00");
    builder.updateTime(updateTimeDocument("PC1", "75", "12.5", "45", "3"), rows, true);
    EXPECT_EQ(cellOf(rows[0], settings, "RemainingTime"), "45");
    EXPECT_EQ(cellOf(rows[0], settings, "RemainingAmount"), "3.00");
}

TEST(StatusRows, TheStateTableAppliesToObjectsOnlyWithTheStateColumnShown)
{
    WorkstationObjectValues values;
    values.wsName = QStringLiteral("PC1");
    values.wsState = Variant(1);
    values.wsVirtual = Variant(0);
    // With Display at 0, fromObjects skips the state table, so state 1 leaves the new-row look:
    // empty text, large icon 1, small icon 4. With 1 it gives "Billing" and icon 2 for both sizes.
    for (const std::int16_t display : {0, 1}) {
        const StatusFieldSettings settings = scrambledSettings(display);
        const StatusRows builder(settings);
        std::vector<WorkstationRow> rows{builder.fromObjects(values)};
        EXPECT_EQ(cellOf(rows[0], settings, "State"), display ? "Billing" : "") << display;
        EXPECT_EQ(rows[0].largeIcon, display ? 2 : 1) << display;
        EXPECT_EQ(rows[0].smallIcon, display ? 2 : 4) << display;
        // A document gives the row its state, also in the hidden cell.
        builder.updateFromStatusDocument(statusDocument(idleNode("PC1", "2", "0")), rows);
        EXPECT_EQ(cellOf(rows[0], settings, "State"), "Idle-Disabled") << display;
        EXPECT_EQ(rows[0].smallIcon, 4) << display;
        // In the hidden case the small icon was 4 already, so the large icon, going from 1 to 4,
        // is what shows that the document set the look.
        EXPECT_EQ(rows[0].largeIcon, 4) << display;
    }
}

TEST(StatusRows, TheTooltipSeparatesWithABlankOnARebuildAndALineBreakInPlace)
{
    const StatusFieldSettings settings = scrambledSettings();
    const StatusRows builder(settings);
    auto rows = builder.fromStatusDocument(statusDocument(billingNode("PC1", "1", "0")));
    EXPECT_EQ(rows[0].tooltip, "Current Customer:  emp7 Logon Time: 17:45 ");
    builder.updateFromStatusDocument(statusDocument(billingNode("PC1", "1", "0")), rows);
    // The same document gives the same values, but an update in place ends both parts with a line
    // break where the rebuild put a blank.
    EXPECT_EQ(rows[0].tooltip, "Current Customer:  emp7\nLogon Time: 17:45\n");

    WorkstationObjectValues values;
    values.wsName = QStringLiteral("PC2");
    values.cells[1] = Variant(QStringLiteral("anna"));                            // customer
    values.cells[2] = Variant(*AutomationDate::fromCivil(2026, 12, 14, 9, 5)); // logon time
    // A row made from objects follows the rebuild form, with blanks. The hour is padded, so 9:05
    // reads 09:05.
    EXPECT_EQ(builder.fromObjects(values).tooltip, "Current Customer:  anna Logon Time: 09:05 ");
}

TEST(StatusRows, UpdateTimeWritesSixCellsAndTheIconLabel)
{
    const StatusFieldSettings settings = scrambledSettings();
    ASSERT_EQ(positionOf(settings, ElapsedTimeFieldId), 9);
    ASSERT_EQ(positionOf(settings, AmountFieldId), 3);
    const StatusRows builder(settings);
    auto rows = builder.fromStatusDocument(statusDocument(billingNode("PC1", "1", "0")));
    // Must be a copy taken before the update; row below is a reference and shows the changed
    // values.
    const WorkstationRow before = rows[0];

    builder.updateTime(updateTimeDocument("PC1", "135", "20", "10", "7.25"), rows, false);
    const WorkstationRow& row = rows[0];
    // Passing false puts the figures into the label: 135 minutes are 2 hours 15, and the amount
    // has two decimals.
    EXPECT_EQ(row.label, "PC1: ET=02:15; AM= 20.00");
    const std::map<std::string, QString> written{{"ElapsedTime", "02:15"}, {"PriceList", "Night"},
                                                 {"Amount", "20.00"},      {"RemainingTime", "10"},
                                                 {"RemainingAmount", "7.25"}, {"AwardedPoints", "2.00"}};
    for (const auto& [key, text] : written)
        EXPECT_EQ(cellOf(row, settings, key.c_str()), text) << key;
    // These seven columns have no element in a time update and must keep the texts of the status
    // document.
    for (const char* key : {"State", "BillID", "Customer", "LogonTime", "Payment", "Credit", "ActiveApp"})
        EXPECT_EQ(cellOf(row, settings, key), cellOf(before, settings, key)) << key;
    EXPECT_EQ(row.tooltip, before.tooltip);
    EXPECT_EQ(row.largeIcon, before.largeIcon);

    builder.updateTime(updateTimeDocument("PC1", "136", "21", "9", "7"), rows, true);
    // Passing true sets the label back to the bare name, which also removes the figures left by
    // the earlier call.
    EXPECT_EQ(rows[0].label, "PC1");
}
