/*
 * Compares the hub's XML documents with the exact text expected: the state of workstations, the
 * column settings, and the time of a running session. billFor supplies the bill and customer whose
 * values must turn up in the workstation document. The last test joins the parts: sixty ticks
 * meter one minute of a bill, report it to the console, and log the station off because the bill
 * asks for it.
 */
#include "tests/support/FakeSession.h"
#include "tests/support/HubFixture.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::FakeBill;
using test::FakeCustomer;
using test::HubFixture;

// Two values are easily mixed up: the amount left is the customer's, 12.5, while the bill's own
// remaining of -1 goes into RemainingTime.
std::shared_ptr<FakeBill> billFor(const QString& customerId)
{
    auto customer = std::make_shared<FakeCustomer>();
    customer->id = customerId;
    customer->remaining = Currency::fromRaw(125000); // 12.5
    auto bill = std::make_shared<FakeBill>();
    bill->id = 77;
    bill->logon = *AutomationDate::fromCivil(2024, 3, 1, 9, 5, 0);
    bill->elapsed = 65;
    bill->priceList = QStringLiteral("Day & Night");
    bill->total = Currency::fromRaw(32500); // 3.25
    bill->paid = 5;
    bill->credit = QStringLiteral("Unlimited");
    bill->remaining = -1;
    bill->points = 1.5;
    bill->customer = customer;
    return bill;
}

TEST(StatusDocuments, WorkstationWithoutBillHasFiveChildren)
{
    HubFixture f;
    f.hub->Add(3, QStringLiteral("PC1"), 0);
    // pc1 finds PC1, and the document shows the name as it was added. Without a bill, the children
    // that come from one are left out rather than sent empty; Customer stays, empty.
    EXPECT_EQ(f.hub->WorkstationStatusXML(QStringLiteral("pc1")),
              QStringLiteral("<Workstation><Name>PC1</Name><State>13</State><Customer></Customer>"
                             "<ActiveApp></ActiveApp><Virtual>0</Virtual></Workstation>"));
}

TEST(StatusDocuments, WorkstationWithBillHasEveryChildInOrderAndTextIsEscaped)
{
    HubFixture f;
    const auto ws = f.hub->Add(3, QStringLiteral("PC<1>"), 0);
    const auto bill = billFor(QStringLiteral("Tom & <Jerry>"));
    ws->currBill = bill;
    ws->currCustomer = bill->customer;
    ws->ActiveApp = QStringLiteral("a&b.exe");
    // -1 asks for all workstations, so the single one comes inside WorkstationsStatus. Markup
    // characters are escaped in the name, customer, price list and application.
    EXPECT_EQ(f.hub->GenerateWSStatusXML(-1),
              QStringLiteral("<WorkstationsStatus><Workstation><Name>PC&lt;1&gt;</Name><State>13</State>"
                             "<BillID>77</BillID><Customer>Tom &amp; &lt;Jerry&gt;</Customer>"
                             "<LogonTime>3/1/2024 9:05:00 AM</LogonTime><ElapsedTime>65</ElapsedTime>"
                             "<PriceList>Day &amp; Night</PriceList><TotalAmount>3.25</TotalAmount>"
                             "<Payment>5</Payment><Credit>Unlimited</Credit><ActiveApp>a&amp;b.exe</ActiveApp>"
                             "<Virtual>0</Virtual><RemainingTime>-1</RemainingTime>"
                             "<RemainingAmount>12.5</RemainingAmount><AwardedPoints>1.5</AwardedPoints>"
                             "</Workstation></WorkstationsStatus>"));
}

TEST(StatusDocuments, OnlyMinusOneAsksForAllWorkstations)
{
    HubFixture f;
    f.hub->Add(1, QStringLiteral("A"), 0);
    f.hub->Add(2, QStringLiteral("B"), -1);
    // Each station's own document is used to build the expected lists, so the cases check the
    // choice and the order, not the contents.
    const QString a = f.hub->WorkstationStatusXML(QStringLiteral("A"));
    const QString b = f.hub->WorkstationStatusXML(QStringLiteral("B"));
    const QString empty = QStringLiteral("<WorkstationsStatus></WorkstationsStatus>");
    struct Case {
        std::int16_t all;
        QString name;
        QString expected;
    };
    // 1 is not -1, so it is treated like 0 and the name decides. The name is matched without case,
    // and one that is unknown gives the empty list.
    const Case cases[] = {
        {-1, {}, "<WorkstationsStatus>" + a + b + "</WorkstationsStatus>"},
        {1, "B", "<WorkstationsStatus>" + b + "</WorkstationsStatus>"},
        {0, "a", "<WorkstationsStatus>" + a + "</WorkstationsStatus>"},
        {0, "nobody", empty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.hub->GenerateWSStatusXML(c.all, c.name), c.expected) << c.all << c.name.toStdString();
    EXPECT_TRUE(b.contains(QStringLiteral("<Virtual>-1</Virtual>")));

    HubFixture none;
    EXPECT_EQ(none.hub->GenerateWSStatusXML(-1), empty);
    EXPECT_EQ(none.hub->WorkstationStatusXML(QStringLiteral("x")), QStringLiteral("<Workstation></Workstation>"));
}

TEST(StatusDocuments, FieldsDocumentListsAllFourteenIdsAlsoOnAnEmptyTable)
{
    HubFixture f;
    // No rows are stored yet, so the numbers shown are 0. The first and last id and the count of
    // 14 pin the list down.
    const QString empty = f.hub->WorkstationStatusFieldsXML();
    EXPECT_TRUE(empty.startsWith(QStringLiteral("<Fields><Field><ID>displayworkstationfield</ID><Display>0</Display>"
                                                 "<Position>0</Position><Width>0</Width></Field>")));
    EXPECT_TRUE(empty.endsWith(QStringLiteral("<Field><ID>displayawardedpointsfield</ID><Display>0</Display>"
                                              "<Position>0</Position><Width>0</Width></Field></Fields>")));
    EXPECT_EQ(empty.count(QStringLiteral("<Field>")), 14);

    f.store.fields[QStringLiteral("displaystatefield")] = {std::int16_t(-1), 2, 1440.5};
    // Display and width have no value here and come out as 0, while the position 9 is kept.
    f.store.fields[QStringLiteral("displaycreditfield")] = {std::nullopt, 9, std::nullopt};
    const QString filled = f.hub->WorkstationStatusFieldsXML();
    EXPECT_TRUE(filled.contains(QStringLiteral("<Field><ID>displaystatefield</ID><Display>-1</Display>"
                                               "<Position>2</Position><Width>1440.5</Width></Field>")));
    EXPECT_TRUE(filled.contains(QStringLiteral("<Field><ID>displaycreditfield</ID><Display>0</Display>"
                                               "<Position>9</Position><Width>0</Width></Field>")));
}

TEST(StatusDocuments, ColumnWidthIsStoredOnlyForAnIdWithARow)
{
    HubFixture f;
    f.store.fields[QStringLiteral("displaystatefield")] = {std::int16_t(-1), 2, 100.0};
    f.hub->SetlvFieldSettings(QStringLiteral("displaystatefield"), Variant(float(1234.5)));
    f.hub->SetlvFieldSettings(QStringLiteral("displaynothing"), Variant(50.0));
    EXPECT_DOUBLE_EQ(*f.store.fields[QStringLiteral("displaystatefield")].wsfWidth, 1234.5);
    // Asked with contains, because operator[] would add the entry and hide the result.
    EXPECT_FALSE(f.store.fields.contains(QStringLiteral("displaynothing")));
}

TEST(StatusDocuments, UpdateTimeDocumentPutsRemainingAmountBeforeRemainingTime)
{
    HubFixture f;
    const auto console = f.console();
    // The raw amount 12345 is written as 1.2345. The workstation document has the two remaining
    // values the other way round.
    f.context.consoles.UpdateTimeToControl(QStringLiteral("PC&1"), 61, QStringLiteral("Evening"), Currency::fromRaw(12345), -1,
                               -1, 0.25);
    EXPECT_EQ(console->calls, QStringList{
        "UpdateTime(<UpdateTime><Workstation><Name>PC&amp;1</Name><ElapsedTime>61</ElapsedTime><Rate>Evening</Rate>"
        "<Amount>1.2345</Amount><RemainingAmount>-1</RemainingAmount><RemainingTime>-1</RemainingTime>"
        "<AwardedPoints>0.25</AwardedPoints></Workstation></UpdateTime>)"});
}

TEST(StatusDocuments, BillingMinuteChargesReportsAndLogsOffWhenMoneyRunsOut)
{
    HubFixture f;
    f.openShift();
    const auto client = f.hello(QStringLiteral("PC1"));
    const auto console = f.console();
    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    const auto bill = billFor(QStringLiteral("tom"));
    ws->currBill = bill;
    ws->currCustomer = bill->customer;
    ws->SetWsState(ovBilling);
    // Sets the count back, so that the 60 ticks below complete one metered minute and no second
    // one.
    ws->resetTickCounter();
    bill->logoff = true;
    // Read after the state change above, so a message sent by that does not count.
    const int sentBefore = client.sent().size();
    for (int i = 0; i < 60; ++i)
        ws->TimeTick();
    EXPECT_EQ(bill->minutesMetered, 1);
    EXPECT_EQ(bill->finished, 1);
    EXPECT_EQ(console->callsOf(QStringLiteral("UpdateTime")).size(), 1);
    EXPECT_EQ(ws->wsState(), ovIdle);
    // Only the logoff's attribute message: the tick sends none of its own.
    ASSERT_EQ(client.sent().size(), sentBefore + 1);
    EXPECT_EQ(client.sent().last().section(u'|', 9, 9), QStringLiteral("0"));
    EXPECT_EQ(console->callsOf(QStringLiteral("UpdateState")).last().right(4), QStringLiteral(",-1)"));
}

} // namespace
} // namespace ov
