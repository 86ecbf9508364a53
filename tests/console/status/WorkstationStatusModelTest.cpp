/*
 * Fills the workstation status model from small XML documents and checks its cells, headers, roles
 * and change signals against a fixed column layout. The helpers build the settings and the XML
 * text, so a test states only names, states and amounts. Each test gives the settings to the
 * model, attaches Qt's model tester, loads the rows and reads them back through the item model
 * calls. Field positions count from 1 and model columns from 0, so position 3 is column 2.
 */
#include "console/statuslist/StatusFieldSettings.h"
#include "console/statuslist/WorkstationStatusModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ov::console;

namespace {

// The amount column sits at position 3 and is hidden; the customer at 2.
StatusFieldSettings settingsWithHiddenAmount()
{
    // The order of this list is the column order: the loop numbers it from 2, so the customer gets
    // 2, the amount 3, the state 4 and the awarded points 14.
    const char* order[] = {"displaycustomerfield",  "displayamountfield",          "displaystatefield",
                           "displaybillidfield",    "displaylogontimefield",       "displayelapsedtimefield",
                           "displaypricelistfield", "displaypaymentfield",         "displaycreditfield",
                           "displayactiveappfield", "displayremainingtimefield",   "displayremainingamountfield",
                           "displayawardedpointsfield"};
    // Each id used below must be one the settings know, since the result of find is dereferenced
    // at once.
    StatusFieldSettings settings;
    *settings.find(QStringLiteral("displayworkstationfield")) = {1, 1, 1500.0};
    std::int32_t position = 2;
    for (const char* id : order)
        *settings.find(QLatin1String(id)) = {1, position++, 900.0};
    // Done after the loop, which sets Display to 1 for each id in the list.
    settings.find(QStringLiteral("displayamountfield"))->Display = 0;
    return settings;
}

QString document(const QString& nodes)
{
    return QStringLiteral("<WorkstationsStatus>") + nodes + QStringLiteral("</WorkstationsStatus>");
}

QString node(const char* name, const char* state, const char* amount)
{
    // The three values go in with one arg call, so a % sign inside a value is not taken for a
    // placeholder.
    return QStringLiteral("<Workstation><Name>%1</Name><State>%2</State><Customer>emp7</Customer>"
                          "<TotalAmount>%3</TotalAmount><Virtual>0</Virtual></Workstation>")
        .arg(QLatin1String(name), QLatin1String(state), QLatin1String(amount));
}

QString updateTime(const char* name, const char* amount)
{
    return QStringLiteral("<UpdateTime><Workstation><Name>%1</Name><ElapsedTime>75</ElapsedTime><Rate>Day</Rate>"
                          "<Amount>%2</Amount></Workstation></UpdateTime>")
        .arg(QLatin1String(name), QLatin1String(amount));
}

} // namespace

TEST(WorkstationStatusModel, ColumnsFollowPositionsAndAHiddenColumnKeepsItsCells)
{
    const StatusFieldSettings settings = settingsWithHiddenAmount();
    WorkstationStatusModel model(settings);
    // Attached before the first load, so that the tester also watches the rows arrive; in Fatal
    // mode a broken model rule aborts the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.refreshFromStatusDocument(document(node("PC1", "1", "12.5") + node("PC2", "0", "0")));

    ASSERT_EQ(model.rowCount(), 2);
    // The workstation field plus the 13 listed ones: the hidden amount still counts as a column.
    ASSERT_EQ(model.columnCount(), 14);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "PC1");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "emp7");
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), "12.50");
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), "Billing");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Workstation");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Amount");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "State");

    const auto alignment = [&](int column) {
        // The mask drops the vertical bits, so only left or right is compared.
        return model.data(model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(2), Qt::AlignRight);
    EXPECT_EQ(alignment(1), Qt::AlignLeft);

    // The node carries no logon time, so the text ends after its label.
    EXPECT_EQ(model.data(model.index(0, 5), Qt::ToolTipRole).toString(), "Current Customer:  emp7 Logon Time:  ");
    EXPECT_EQ(model.data(model.index(0, 0), WorkstationStatusModel::LargeIconRole).toInt(), 2);
    EXPECT_EQ(model.data(model.index(1, 0), WorkstationStatusModel::SmallIconRole).toInt(), 1);
    EXPECT_EQ(model.data(model.index(1, 0), WorkstationStatusModel::KeyRole).toString(), "PC2");
}

TEST(WorkstationStatusModel, UpdatesAnnounceOnlyTheRowsTheyRewrite)
{
    const StatusFieldSettings settings = settingsWithHiddenAmount();
    WorkstationStatusModel model(settings);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.refreshFromStatusDocument(document(node("PC1", "1", "1") + node("PC2", "1", "2")));
    // Created after the load, so the count starts at 0. It is not cleared later: a size of 2 below
    // means one more signal.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.updateTime(updateTime("PC2", "30"), false);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().column(), model.columnCount() - 1);
    // 75 minutes are shown as 01:15, one hour and 15 minutes.
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), "PC2: ET=01:15; AM= 30.00");
    EXPECT_EQ(model.data(model.index(1, 2), Qt::DisplayRole).toString(), "30.00");

    // The document names PC1 alone. PC2 must keep its row, which the rowOf check at the end
    // confirms.
    model.updateFromStatusDocument(document(node("PC1", "2", "1")));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][0].toModelIndex().row(), 0);
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), "Idle-Disabled");

    // An unknown workstation adds no row and sends no signal.
    model.updateTime(updateTime("PC9", "30"), false);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(model.rowOf(QStringLiteral("PC2")), 1);
    EXPECT_EQ(model.rowOf(QStringLiteral("PC9")), -1);
}
