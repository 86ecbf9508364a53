#pragma once
// The running server with a shift open, the test client logged on as ann, and
// a bill of three service lines: coffee at 10 percent tax, printing at 20,
// scanning without tax. The console's globals reach that server.
#include "console/context/ConsoleContext.h"
#include "tests/console/printing/PrintingFixture.h"
#include "tests/e2e/BillingServer.h"

#include <memory>

namespace ov::console::test {

class BillOnServerFixture : public PrintingFixture {
protected:
    // Made once the application is there; gone before the fixture's own tear-down.
    std::unique_ptr<ov::test::BillingServer> billing;
    std::int32_t billId = 0;

    // Starts the server and books the three lines; billId is the bill's number.
    void startWithBillOfThreeLines()
    {
        billing = std::make_unique<ov::test::BillingServer>();
        ASSERT_TRUE(billing->start(0, ov::test::BillingServer::Time::TestHooks, services()));
        ASSERT_TRUE(billing->openShiftAndLogOn());
        const DispatchPtr hub = billing->console->hub;
        const DispatchPtr ws = hub->get(u"Item"_s, {Variant(ov::test::ClientName)}).value().asObject();
        ASSERT_TRUE(ws);
        const DispatchPtr bill = ws->get(u"currBill"_s).value().asObject();
        ASSERT_TRUE(bill);
        billId = toLong(bill->get(u"BillId"_s).value()).value_or(0);
        for (const auto& [service, quantity] :
             {std::pair{u"coffee"_s, 2.0}, std::pair{u"print"_s, 3.0}, std::pair{u"scan"_s, 1.0}}) {
            Arguments args{Variant(billId), Variant(ov::test::ClientName), Variant(u"ann"_s), Variant(service),
                           Variant(quantity), Variant(Currency::fromWhole(-1))};
            const DispatchResult added = hub->invoke(u"AddService"_s, CallKind::Method, args);
            ASSERT_TRUE(added.ok()) << added.error().description;
        }
        consoleContext().serverWorkstations = hub;
        consoleContext().shiftActive = true;
    }

    void TearDown() override
    {
        consoleContext().serverWorkstations.reset();
        consoleContext().shiftActive = false;
        billing.reset();
        PrintingFixture::TearDown();
    }

private:
    // ann has money enough for all of it.
    static QString services()
    {
        return uR"(
            INSERT INTO Services (sID, sType, sDescription, sDefaultPrice, sTax, sUnit, sPoints) VALUES
                ('coffee', 3, 'Coffee', 15000, 10, 'cup', 0), ('print', 2, 'Printing', 5000, 20, 'page', 0),
                ('scan', 3, 'Scanning', 20000, 0, NULL, 0);
            UPDATE Customers SET cTotalPayment = 1000000 WHERE cID = 'ann';
        )"_s;
    }
};

} // namespace ov::console::test
