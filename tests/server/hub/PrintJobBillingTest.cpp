// Print jobs reported to the hub, against a real database file.
#include "tests/support/BillingFixture.h"

#include "server/services/HostServices.h"
#include "server/hub/OVWorkstations.h"
#include "server/hub/PrintJobBilling.h"
#include "server/hub/ServiceOrders.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::BillingFixture;
using namespace Qt::StringLiterals;

class PrinterHost : public HostServices {
public:
    // Answers with whatever names holds at the moment of the call, so a test changes the machine's
    // printers by assigning the list between two refreshes.
    QStringList printerNames() const override { return names; }
    QStringList names;
};

TEST(PrintJobBilling, RefreshPrintersAddsTheMachinesPrintersAndKeepsEarlierOnes)
{
    BillingFixture f;
    PrinterHost host;
    f.context.host = &host;
    host.names = {u"LaserJet"_s, u"Label"_s};
    f.hub->printJobs()->RefreshPrinters();
    // Label is gone from the machine and LaserJet is named a second time. The table must still
    // hold Label and have LaserJet once, so three names are expected, not two or four.
    host.names = {u"LaserJet"_s, u"Plotter"_s};
    f.hub->printJobs()->RefreshPrinters();
    EXPECT_EQ(textOf(f.scalar(u"SELECT GROUP_CONCAT(pName, ',') FROM (SELECT pName FROM Printers ORDER BY pName)"_s)),
              u"Label,LaserJet,Plotter"_s);
}

// pc1 runs ann's session; two services print on LaserJet, the lower id wins.
struct Jobs : ::testing::Test {
    BillingFixture f;

    void SetUp() override
    {
        // p2 goes in before p1, so taking the first row inserted would choose the wrong service
        // and show up in the billed amount.
        ASSERT_TRUE(f.db->cnn->executeScript(
            u"INSERT INTO Services (sID, sType, sDescription, sDefaultPrice, sDevice) VALUES"
            " ('p2', 2, 'Second', 2000, 'LaserJet'), ('p1', 2, 'First', 1000, 'LaserJet')"_s));
        f.addCustomer("ann", 100);
        f.openShift();
        f.station("pc1");
        ASSERT_TRUE(f.logOn("pc1", "ann", 5));
    }
    OVOrders& orders() { return f.hub->orders().list(); }
    QStringList printLogs() { return f.store.logTexts().filter(u"Printing:"_s); }
};

TEST_F(Jobs, AJobOfAnUnknownComputerOrWithoutAShiftLeavesNoTrace)
{
    // Neither name leads to pc1, so the job is dropped without even a log line.
    f.hub->printJobs()->CustomerPrinting(u"LaserJet"_s, u"\\\\PC-other"_s, 1, u"1"_s);
    f.hub->printJobs()->CustomerPrinting(u"LaserJet"_s, u"\\\\10.0.0.2"_s, 1, u"1"_s);
    EXPECT_EQ(orders().Count(), 0);
    EXPECT_TRUE(printLogs().isEmpty());
    // The computer name is matched without regard to case or to the pc- in front. No service has
    // this device, so the job is logged but makes no order.
    f.hub->printJobs()->CustomerPrinting(u"NoService"_s, u"\\\\pc-PC1"_s, 2, u"1"_s);
    EXPECT_EQ(orders().Count(), 0) << "no printing service";
    EXPECT_EQ(printLogs(), QStringList{u"pc1:Printing:  JobID 1-2 pages printed on printer: NoService"_s});
    f.hub->closeShiftNow();
    f.hub->printJobs()->CustomerPrinting(u"LaserJet"_s, u"\\\\pc-PC1"_s, 2, u"1"_s);
    EXPECT_EQ(orders().Count(), 0);
    EXPECT_EQ(printLogs().size(), 1);
}

TEST_F(Jobs, AJobEndingUnreportedIsBilledEvenWhileOtherOrdersWait)
{
    f.context.options.gAddPrintingToBill = -1;
    const std::int32_t bill = f.billOf("pc1")->BillId();
    f.hub->orders().AddOrder(bill, u"pc1"_s, u"ann"_s, 3, u"c"_s, u"Coffee"_s, u"cup"_s, 0, 1, Currency());
    // No CustomerPrinting came before for job 9, so the end alone has to bill the three pages.
    f.hub->printJobs()->CustomerEndPrinting(u"LaserJet"_s, u"\\\\PC-pc1"_s, 3, u"9"_s);
    // Three pages at p1's raw price of 1000 give 3000; p2 would have given 6000.
    EXPECT_EQ(textOf(f.scalar(u"SELECT bdServiceID || '/' || bdServiceQuantity || '/' || bdAmount FROM BillingDetails"
                              " WHERE bdServiceType = 2"_s)),
              u"p1/3.0/3000"_s);
    ASSERT_EQ(orders().Count(), 1);
    EXPECT_EQ(orders().Item(Variant(std::int32_t{1}))->ServiceId, u"c"_s);
}

} // namespace
} // namespace ov
