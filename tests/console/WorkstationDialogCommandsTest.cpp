// The Workstation menu's money and logon commands over a small list: which
// dialog opens, and the exact request it sends.
#include "FakeWorkstationList.h"
#include "MoneyDialogsFixture.h"

#include "console/commands/WorkstationDialogCommands.h"

using namespace ov::console;
using namespace ov::test;

namespace {

// These positions key the cells of the fake rows as well as the column settings, so both must use
// the same numbers.
constexpr int billPosition = 3;
constexpr int customerPosition = 4;

class WorkstationDialogCommandsTest : public MoneyDialogsFixture {
protected:
    void SetUp() override
    {
        MoneyDialogsFixture::SetUp();
        // The bill column hidden: its cell still counts.
        *consoleContext().statusFieldSettings.find("displaybillidfield") = {0, billPosition, 0};
        *consoleContext().statusFieldSettings.find("displaycustomerfield") = {-1, customerPosition, 1200};
    }
    void TearDown() override
    {
        MoneyDialogsFixture::TearDown();
        // The console context is shared by the whole process, so the columns set here must not
        // reach the next test.
        consoleContext().statusFieldSettings = {};
    }
};

// Runs each command on a fresh two-row list and checks whether its dialog opens, then the exact
// query. Payment needs a shift and a selected current row. Credit opens without either and takes
// the row's bill only when the row is selected: 17 then, otherwise 0. The logons take just the
// name of the current row.
TEST_F(WorkstationDialogCommandsTest, EachCommandOpensItsDialogWithTheCurrentRowsValues)
{
    enum Command { Payment, Credit, Member, Visitor };
    const struct {
        const char* name;
        Command command;
        bool shift;
        QString current;
        bool selected;
        QString billCell;
        QString path;  // empty: nothing opens
        QString query;
        // Whether the request must carry an Authorization header; of these cases only the visitor
        // logon does.
        bool header;
    } cases[] = {
        {"payment for the running bill", Payment, true, "PC01", true, "17", "/ovm/ovAddPayment.asp",
         "CustomerID=ann%20b&Amount=0&BillId=17&CloseBillEnabled=0&Group=", false},
        {"payment, bill cell not a number", Payment, true, "PC01", true, "abc", "/ovm/ovAddPayment.asp",
         "CustomerID=ann%20b&Amount=0&BillId=0&CloseBillEnabled=0&Group=", false},
        {"payment without a shift", Payment, false, "PC01", true, "17", "", "", false},
        {"payment, current row not selected", Payment, true, "PC01", false, "17", "", "", false},
        {"payment, no current row", Payment, true, "", false, "17", "", "", false},
        {"credit without a shift or selection", Credit, false, "PC01", false, "17", "/ovm/ovCustomerAllowCredit.asp",
         "BillID=0&Amount=0", false},
        {"credit for the selected row", Credit, false, "PC01", true, "17", "/ovm/ovCustomerAllowCredit.asp",
         "BillID=17&Amount=0", false},
        {"member logon", Member, false, "PC01", false, "17", "/ovm/OVLogonCustomer.asp",
         "CustomerID=&CustomerPassword=&Credit=-2&Payment=0&BillID=-1&wsName=PC01", false},
        {"visitor logon", Visitor, false, "PC01", false, "17", "/ovm/OVLogonCard.asp",
         "action=GenerateNew&wsName=PC01", true},
    };
    for (const auto& c : cases) {
        consoleContext().shiftActive = c.shift;
        // Several cases ask for the same path, so older requests must go before first() can mean
        // this case's request.
        server->clearRequests();
        FakeWorkstationList list;
        // PC00 is a decoy, selected in every case: a command that took the first or the selected
        // row instead of the current one would send bill 3 or customer bob.
        list.rows = {{"PC00", true, {{billPosition, "3"}, {customerPosition, "bob"}}},
                     {"PC01", c.selected, {{billPosition, c.billCell}, {customerPosition, "ann b"}}}};
        list.current = c.current;
        PageDialog* dialog = nullptr;
        switch (c.command) {
        case Payment:
            WorkstationDialogCommands::wsPayment(list, *payment);
            dialog = payment;
            break;
        case Credit:
            WorkstationDialogCommands::AllowCredit(list, *credit);
            dialog = credit;
            break;
        case Member:
            WorkstationDialogCommands::logonMember(list, *logon);
            dialog = logon;
            break;
        case Visitor:
            WorkstationDialogCommands::logonVisitor(list, *cards);
            dialog = cards;
            break;
        }
        // Opening is checked as soon as the command returns, while the request arrives later and
        // has to be waited for.
        EXPECT_EQ(dialog->isShown(), !c.path.isEmpty()) << c.name;
        if (!c.path.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return !server->requestsFor(c.path).isEmpty(); })) << c.name;
            const RecordedRequest request = server->requestsFor(c.path).first();
            EXPECT_EQ(request.query, c.query) << c.name;
            EXPECT_EQ(request.hasHeader("Authorization"), c.header) << c.name;
            // The dialogs are reused from case to case; left open, the payment dialog would fail
            // the next case that expects nothing to open.
            dialog->window()->close();
        }
    }
}

} // namespace
