// A payment page's printed success on the running server: the receipt is of
// the bill that the result's marker names, with that bill's lines.
#include "console/dialogs/frmPayment.h"
#include "console/mainwindow/MainWindowDialogHost.h"
#include "console/mainwindow/frmMain.h"
#include "tests/console/printing/BillOnServerFixture.h"
#include "tests/support/FixturePageServer.h"

namespace ov::console::test {
namespace {

class PaymentReceiptOverTheWire : public BillOnServerFixture {};

TEST_F(PaymentReceiptOverTheWire, PrintedSuccessPrintsTheReceiptOfTheBillOnTheMarker)
{
    startWithBillOfThreeLines();
    ASSERT_FALSE(HasFatalFailure());

    // The payment page reports its booking of 6.50 on the bill as a printed success.
    ov::test::FixturePageServer pages;
    pages.setBody(u"/ovm/ovAddPayment.asp"_s,
                  QStringLiteral("<html id=\"ovInstance\" BillID=\"%1\" PaymentAmount=\"6.5\" CustomerId=\"ann\">"
                                 "<body id=\"cmdSuccessPrint\">Paid</body></html>")
                      .arg(billId)
                      .toUtf8());
    consoleContext().serverNameIP = pages.host();
    consoleContext().serverHttpPort = pages.port();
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
    EXPECT_TRUE(billing->server.terminate());
}

} // namespace
} // namespace ov::console::test
