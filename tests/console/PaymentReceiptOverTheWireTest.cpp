// A payment page's printed success on the running server: the receipt is of
// the bill that the result's marker names, with that bill's lines.
#include "console/dialogs/frmPayment.h"
#include "console/shell/ConsoleGlobals.h"
#include "console/shell/MainWindowDialogHost.h"
#include "console/shell/frmMain.h"
#include "tests/console/printing/PrintingFixture.h"
#include "tests/e2e/BillingServer.h"
#include "tests/support/FixturePageServer.h"

namespace ov::console::test {
namespace {

using ov::test::BillingServer;

const QString Services = uR"(
    INSERT INTO Services (sID, sType, sDescription, sDefaultPrice, sTax, sUnit, sPoints) VALUES
        ('coffee', 3, 'Coffee', 15000, 10, 'cup', 0), ('print', 2, 'Printing', 5000, 20, 'page', 0),
        ('scan', 3, 'Scanning', 20000, 0, NULL, 0);
    UPDATE Customers SET cTotalPayment = 1000000 WHERE cID = 'ann';
)"_s;

class PaymentReceiptOverTheWire : public PrintingFixture {
protected:
    void TearDown() override
    {
        gServerWorkstations.reset();
        gShiftActive = false;
        PrintingFixture::TearDown();
    }
};

TEST_F(PaymentReceiptOverTheWire, PrintedSuccessPrintsTheReceiptOfTheBillOnTheMarker)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks, Services));
    ASSERT_TRUE(s.openShiftAndLogOn());
    const DispatchPtr ws = s.console->hub->get(u"Item"_s, {Variant(ov::test::ClientName)}).value().asObject();
    const DispatchPtr bill = ws->get(u"currBill"_s).value().asObject();
    ASSERT_TRUE(bill);
    const std::int32_t billId = toLong(bill->get(u"BillId"_s).value()).value_or(0);
    for (const auto& [service, quantity] : {std::pair{u"coffee"_s, 2.0}, std::pair{u"print"_s, 3.0}, std::pair{u"scan"_s, 1.0}}) {
        Arguments args{Variant(billId), Variant(ov::test::ClientName), Variant(u"ann"_s), Variant(service),
                       Variant(quantity), Variant(Currency::fromWhole(-1))};
        ASSERT_TRUE(s.console->hub->invoke(u"AddService"_s, CallKind::Method, args).ok());
    }
    gServerWorkstations = s.console->hub;
    gShiftActive = true;

    // The payment page reports its booking of 6.50 on the bill as a printed success.
    ov::test::FixturePageServer pages;
    pages.setBody(u"/ovm/ovAddPayment.asp"_s,
                  QStringLiteral("<html id=\"ovInstance\" BillID=\"%1\" PaymentAmount=\"6.5\" CustomerId=\"ann\">"
                                 "<body id=\"cmdSuccessPrint\">Paid</body></html>")
                      .arg(billId)
                      .toUtf8());
    gServerNameIP = pages.host();
    gServerHttpPort = pages.port();
    frmMain main;
    MainWindowDialogHost host([&] { return &main; });
    frmPayment payment(host);
    payment.ShowForm(u"AddPayment"_s, u"ann"_s, billId, 0, 0, QString());
    ASSERT_TRUE(ov::test::waitFor([&] { return !printed().isEmpty() && !payment.isLoaded(); }, 30000));
    ov::test::runFor(300);
    ASSERT_EQ(printed().size(), 1);
    const QString receipt = text(printed().first());
    for (const QString& part : {u"Coffee"_s, u"Printing"_s, u"Scanning"_s, QString::number(billId), u"$6.50"_s})
        EXPECT_TRUE(receipt.contains(part)) << part << " in\n" << receipt;
    EXPECT_TRUE(s.server.terminate());
}

} // namespace
} // namespace ov::console::test
