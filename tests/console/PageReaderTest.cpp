/*
 * Feeds hand-built page snapshots to page readers and compares the properties that they then
 * report. A row of a case table names a reader and gives two pages. The check creates that reader
 * by name, has it read both pages in turn through the late-bound interface, and compares the state
 * left after the second. Since both readings go to the same reader, the rows can show which values
 * outlive a reading and which go back to a preset. The first element of a chain is where the
 * search starts, and the ones after it are its ancestors, going outwards.
 */
#include "console/pages/PageElement.h"
#include "console/pagereaders/PageReaderClasses.h"

#include "common/automation/Conversions.h"
#include "tests/support/PageSnapshotBuilders.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

namespace ov {
// Readable values in failure messages.
inline void PrintTo(const Variant& value, std::ostream* os)
{
    *os << Variant::typeName(value.type()).toStdString() << " " << textOf(value).toStdString();
}
} // namespace ov

namespace ov::test {
namespace {

using Properties = QList<std::pair<QString, Variant>>;

// The cast selects the 16-bit type, where a bare literal such as 12 goes into the expected data as
// an int. The check box flags and the type numbers are expected in this type, for instance -1 for
// a box read as checked.
Variant i16(int value)
{
    return Variant(static_cast<std::int16_t>(value));
}

// The parse result is dereferenced without a test, so the text must be one that Currency::fromText
// accepts. The rows pass four decimals, the precision they expect after rounding.
Variant money(const char* text)
{
    return Variant(*Currency::fromText(QString::fromLatin1(text)));
}

// The late-bound call that outside callers make.
void findSelected(Dispatch& reader, const PageSnapshot& page)
{
    const DispatchResult result = reader.call(QStringLiteral("FindSelected"),
                                              {Variant(DispatchPtr(std::make_shared<console::PageElement>(page)))});
    // A fatal assertion leaves only this helper. The check that called it goes on with its next
    // step, so one failed call can bring further failures after it.
    ASSERT_TRUE(result.ok()) << result.error().description;
}

// A failed read is recorded with the property's name but does not end the case, so the remaining
// properties are still compared.
Variant property(Dispatch& reader, const QString& name)
{
    const DispatchResult result = reader.get(name);
    EXPECT_TRUE(result.ok()) << name;
    return result.value();
}

// One row of a table, filled by position, so the order of the fields must match the rows. An
// earlier page given as {} is an empty snapshot, and it is still read.
struct Case {
    const char* what;
    const char* reader;
    PageSnapshot earlier; // read first, as an earlier click would be
    PageSnapshot page;
    bool validCommand;
    // Empty in the rows where no valid command is expected, so these also prove that no command is
    // left over from the earlier page.
    const char* command;
    bool validObject;
    // Only the properties listed here are compared. An empty list checks just the command and the
    // marker, and a value that must survive or be reset has to be named to be tested.
    Properties expected;
};

// Each case gets a reader of its own, so nothing passes from row to row, while the two pages of a
// row share it on purpose.
void check(const Case& c)
{
    SCOPED_TRACE(c.what);
    const DispatchPtr reader = console::createPageReader(QString::fromLatin1(c.reader));
    // Must be fatal, because the lines below dereference the reader.
    ASSERT_TRUE(reader);
    findSelected(*reader, c.earlier);
    findSelected(*reader, c.page);
    EXPECT_EQ(property(*reader, QStringLiteral("ValidCommand")), Variant(c.validCommand));
    EXPECT_EQ(property(*reader, QStringLiteral("SelectedCommand")), Variant(QString::fromLatin1(c.command)));
    EXPECT_EQ(property(*reader, QStringLiteral("ValidObject")), Variant(c.validObject));
    for (const auto& [name, value] : c.expected)
        EXPECT_EQ(property(*reader, name), value) << name;
}

// Attribute names differ from the names of the properties they fill: Password is read as
// CustomerPassword, eMsg as ErrorMsg and eID as ErrorID.
const ElementSnapshot fullInstance = element("ovInstance", {
    {"CustomerId", "c7"}, {"BillID", "12"}, {"CustomerGroup", "Students"}, {"PaymentAmount", "3.25"},
    {"Amount", "4.5"}, {"wsName", "WS01"}, {"ServiceID", "S9"}, {"bdID", "77"}, {"Password", "pw"},
    {"ExpirationDays", "30"}, {"Credit", "-1"}, {"eMsg", "Saved"}, {"eID", "1016"}});

// What fullInstance must yield, with the types: BillID "12" becomes the integer 12 and Credit "-1"
// the double -1.0, while eID "1016" stays text. Enabled has no attribute in the marker and is
// expected as 0. Change both constants together.
const Properties fullInstanceData{
    {"CustomerID", "c7"}, {"billID", 12}, {"CustomerGroup", "Students"}, {"PaymentAmount", 3.25},
    {"Amount", 4.5}, {"wsName", "WS01"}, {"ServiceID", "S9"}, {"bdID", 77}, {"CustomerPassword", "pw"},
    {"ExpirationDays", 30}, {"credit", -1.0}, {"ErrorMsg", "Saved"}, {"ErrorID", "1016"}, {"Enabled", i16(0)}};

// An ancestor without an id, which is neither command nor marker; the search must pass over it.
const ElementSnapshot noId;

// The climb ends at the marker, and the last command met on the way wins: EditBill, BillPayment,
// ovInstance gives BillPayment, while a cmdOK above the marker is not seen. Without a marker the
// climb goes on to the top, so cmdClose beats the EditCustomer below it. Levels 0 to 101 are
// searched, 102 elements in all: a marker at level 101 is found, one at 102 is not, yet the
// command below it still counts.
TEST(PageReader, CommandAndMarkerEdgeCases)
{
    // Marker attributes and presets behave differently on a second reading. A BillID that is
    // missing or reads "abc" leaves the earlier 17 or 12 in place. Values with a preset start
    // afresh: with no credit field on the second page, cardCredit is -2 and cardPayment 0,
    // although the first page had 25 and 5. A marker credit of -1 is replaced by the typed 25 in
    // both credit properties.
    const Case cases[] = {
        {"a command inside the marker", "ovWebBrowser", {}, chain({element("cmdCancel"), fullInstance, noId}),
         true, "cmdCancel", true, fullInstanceData},
        {"a click on the marker itself; a command above it is never seen", "ovWebBrowser", {},
         chain({element("ovInstance", {{"BillID", "5"}}), element("cmdOK"), noId}), false, "", true, {{"billID", 5}}},
        {"the command nearest the marker counts", "ovWebBrowser", {},
         chain({element("EditBill"), element("BillPayment"), element("ovInstance")}), true, "BillPayment", true, {}},
        {"commands without a marker: the one nearest the top counts", "ovWebBrowser", {},
         chain({noId, element("EditCustomer"), element("cmdClose"), noId}), true, "cmdClose", false, {}},
        {"a page load: command on the body, marker on the root element", "ovWebBrowser", {},
         chain({element("cmdSuccess"), element("ovInstance", {{"eMsg", "Done"}, {"CustomerId", "c9"}})}), true,
         "cmdSuccess", true, {{"ErrorMsg", "Done"}, {"CustomerID", "c9"}}},
        {"a missing attribute keeps the earlier value", "ovWebBrowser", chain({element("ovInstance", {{"BillID", "17"}})}),
         chain({element("cmdOK"), element("ovInstance", {{"CustomerId", "c2"}})}), true, "cmdOK", true,
         {{"billID", 17}, {"CustomerID", "c2"}}},
        {"text that is no number keeps the earlier value", "ovWebBrowser", chain({element("ovInstance", {{"BillID", "12"}})}),
         chain({element("ovInstance", {{"BillID", "abc"}, {"bdID", ""}})}), false, "", true, {{"billID", 12}, {"bdID", 0}}},
        {"a marker 150 levels up is not found", "ovWebBrowser", {},
         climb(150, element("cmdCancel"), element("ovInstance", {{"BillID", "9"}})), true, "cmdCancel", false, {{"billID", 0}}},
        {"a marker 101 levels up is the last one found", "ovWebBrowser", {},
         climb(101, element("cmdCancel"), element("ovInstance", {{"BillID", "9"}})), true, "cmdCancel", true, {{"billID", 9}}},
        {"a marker 102 levels up is not found", "ovWebBrowser", {},
         climb(102, element("cmdCancel"), element("ovInstance", {{"BillID", "9"}})), true, "cmdCancel", false, {{"billID", 0}}},
        {"ids match with regard to case, attribute names without", "ovWebBrowser", {},
         chain({element("cmdcancel"), element("ovinstance"), element("ovInstance", {{"billid", "33"}})}), false, "", true,
         {{"billID", 33}}},
        {"a start that is no element finds nothing and clears no data", "ovWebBrowser",
         chain({element("cmdCancel"), fullInstance}), {}, false, "", false, fullInstanceData},
        {"the check box preset returns when the box is missing", "ovWebBrowser",
         chain({element("ovPrintInstance")}, {box("chkCanChangePassword", true)}), chain({element("ovPrintInstance")}),
         false, "", true, {{"ChangePassword", i16(0)}}},
        {"a group credit of -1 takes the credit typed into the page", "ovPrepaidCard", {},
         chain({element("CardAccept"), element("PrepaidCardRecord", {{"cardCredit", "-1"}})}, {field("txtCredit", "25")}),
         true, "CardAccept", true, {{"cardGroupCredit", 25.0}, {"cardCredit", 25.0}}},
        {"a missing credit field leaves the credit at -2", "ovPrepaidCard",
         chain({element("PrepaidCardRecord")}, {field("txtCredit", "25"), field("txtPayment", "5")}),
         chain({element("PrepaidCardRecord", {{"cardCredit", "10"}})}), false, "", true,
         {{"cardCredit", -2.0}, {"cardGroupCredit", 10.0}, {"cardPayment", 0.0}, {"billID", -1}}},
    };
    // The loop goes on after a failed row, and the trace set in check names the row in the
    // message.
    for (const Case& c : cases)
        check(c);
}

// Some readers know several markers, and the one found decides which properties are filled: ovBill
// reads a whole bill from ovbill and a single line from ovbillservice. Where a page lists several
// services, the value of the selection field completes the ids of the others: cbServices "S7"
// leads to txtsTypeS7 with 3, and txtsTypeS1 with 1 is ignored. Redemption items work the same way
// with "R2".
TEST(PageReader, DataOfEveryReader)
{
    // Ties round to the even digit: 0.12345 gives 0.1234, 0.12355 gives 0.1236, and 12.5 days give
    // 12. Check boxes are read in two ways. By checked state, a checked box with the value "0"
    // gives -1; by value text, an unchecked one with "1" gives 1, and "on" leaves the preset 0. A
    // soType of 70000 exceeds the 16-bit maximum of 32767, so the earlier 1 stays. Award points
    // are text made from the number, so "2.50" comes back as "2.5".
    const Case cases[] = {
        {"the print data: attributes, fields and the box by its checked state", "ovWebBrowser", {},
         chain({element("cmdSuccessPrint"), element("ovPrintInstance", {{"customerid", "c5"}, {"billid", "40"},
                                                                         {"customergroup", "G"}, {"password", "pw"}})},
               {field("txtExpirationDays", "30"), field("txtCredit", "12.5"), box("chkCanChangePassword", true, "0"),
                field("txtPayment", "1,234.5")}),
         true, "cmdSuccessPrint", true,
         {{"CustomerID", "c5"}, {"billID", 40}, {"CustomerGroup", "G"}, {"CustomerPassword", "pw"},
          {"ExpirationDays", 30}, {"credit", 12.5}, {"ChangePassword", i16(-1)}, {"PaymentAmount", 1234.5}}},
        {"a bill: the date, the Boolean and the amounts", "ovBill", {},
         chain({element("CloseOpenBill"), element("ovbill", {{"BillID", "8"}, {"wsName", "WS02"}, {"bTime", "3/4/2024 5:06:07 PM"},
                                                            {"Amount", "7.5"}, {"Payment", "2"}, {"Credit", "-2"}, {"Customer", "c1"},
                                                            {"CanReopen", "True"}, {"Password", "p"}, {"AwardedPoints", "1.5"},
                                                            {"PointsPayment", "0.25"}})}),
         true, "CloseOpenBill", true,
         {{"billID", 8}, {"wsName", "WS02"}, {"billCreationTime", Variant(*AutomationDate::fromCivil(2024, 3, 4, 17, 6, 7))},
          {"Amount", 7.5}, {"payment", 2.0}, {"credit", -2.0}, {"Customer", "c1"}, {"canReopen", true}, {"Password", "p"},
          {"AwardedPoints", 1.5}, {"PointsPayment", 0.25}}},
        {"a bill line: the rate to four decimals, half to even", "ovBill", {},
         chain({element("DeleteService"), element("ovbillservice", {{"wsName", "WS03"}, {"BillID", "9"}, {"bdID", "4"},
                                                                   {"ServiceID", "P"}, {"ServiceDescription", "Print"},
                                                                   {"ServiceQuantity", "3"}, {"ServiceRate", "0.12345"},
                                                                   {"Customer", "c2"}, {"AwardedPoints", "2"}})}),
         true, "DeleteService", true,
         {{"wsName", "WS03"}, {"billID", 9}, {"bdID", 4}, {"bdServiceID", "P"}, {"bdServiceDescription", "Print"},
          {"bdQuantity", 3.0}, {"bdServiceRate", money("0.1234")}, {"Customer", "c2"}, {"bdAwardedPoints", 2.0},
          {"bdAmount", 0.0}}},
        {"a bill's ids are lower case: ovBill is no marker", "ovBill", {}, chain({element("EditBill"), element("ovBill")}),
         true, "EditBill", false, {}},
        {"a customer record", "ovCustomer", {},
         chain({element("EditCustomer"), element("ovOptions", {{"CustomerId", "c3"}, {"IsVisitor", "False"}, {"CustomerGroup", "V"}})}),
         true, "EditCustomer", true, {{"CustomerID", "c3"}, {"IsVisitor", false}, {"CustomerGroup", "V"}}},
        {"a payment form: close bill by its checked state, print bill by its value text", "ovCustomer", {},
         chain({element("cmdOK"), element("CustomerAddPayment", {{"cID", "c4"}, {"cGroup", "G"}, {"bID", "5"}})},
               {field("txtAmount", "10.25"), box("chkCloseBill", true, "0"), box("chkPrintBill", false, "1")}),
         true, "cmdOK", true,
         {{"CustomerID", "c4"}, {"CustomerGroup", "G"}, {"billID", 5}, {"Amount", 10.25}, {"CloseBill", i16(-1)},
          {"PrintBill", i16(1)}}},
        {"a print-bill value that is no number leaves its preset", "ovCustomer",
         chain({element("CustomerAddPayment")}, {box("chkPrintBill", false, "1")}),
         chain({element("CustomerAddPayment")}, {box("chkPrintBill", true, "on"), box("chkCloseBill", false)}), false, "",
         true, {{"PrintBill", i16(0)}, {"CloseBill", i16(0)}}},
        {"a ticket: the group's credit from the marker, the rest from the page", "ovPrepaidCard", {},
         chain({element("cmdProceed"), element("PrepaidCardRecord", {{"cardID", "T1"}, {"cardPassword", "tp"}, {"cardGroup", "G"},
                                                                   {"cardVisitor", "True"}, {"cardEnabled", "-1"},
                                                                   {"cardCredit", "15"}, {"BillID", "3"}})},
               {field("txtCredit", "20"), field("txtPayment", "5"), field("chkCanChangePassword", "True"),
                field("txtCustomerId", "c6"), field("txtPassword", "cp"), field("txtExpirationDays", "30")}),
         true, "cmdProceed", true,
         {{"cardId", "T1"}, {"cardPassword", "tp"}, {"cardGroup", "G"}, {"cardVisitor", true}, {"cardEnabled", true},
          {"cardGroupCredit", 15.0}, {"cardCredit", 20.0}, {"cardPayment", 5.0}, {"cardChangePassword", true},
          {"CustomerID", "c6"}, {"CustomerPassword", "cp"}, {"billID", 3}, {"ExpirationDays", 30}}},
        {"a ticket without a bill: the bill preset -1", "ovPrepaidCard", {},
         chain({element("PrepaidCardRecord")}, {box("chkCanChangePassword", true)}), false, "", true,
         {{"billID", -1}, {"cardChangePassword", false}}},
        {"a message", "ovMessage", {},
         chain({element("cmdSend"), element("MessageText")}, {field("txtMessage", "Closing in 5 minutes")}), true, "cmdSend",
         true, {{"Message", "Closing in 5 minutes"}}},
        {"a service order: the selected service's own fields", "ovServices", {},
         chain({element("cmdAcceptOrder"), element("ServiceRecord", {{"billID", "6"}, {"wsName", "WS04"}, {"customer", "c8"},
                                                                   {"bdID", "2"}, {"sotype", "2"}, {"soID", "O1"},
                                                                   {"soDescription", "Scan"}, {"soUnit", "page"},
                                                                   {"soTax", "18"}, {"soQuantity", "4"}, {"soRate", "0.12355"},
                                                                   {"soDevice", "hp"}, {"soKey", "k"}})},
               {field("txtsTypeS1", "1"), field("cbServices", "S7"), field("txtsTypeS7", "3"),
                field("txtsDescriptionS7", "Copy"), field("txtQuantity", "2"), field("txtPrice", "0.5"),
                field("txtsUnitS7", "sheet"), field("txtsTaxS7", "8"), field("txtsAwardPointsS7", "2.50"),
                field("txtPreviousAmount", "1234.56785")}),
         true, "cmdAcceptOrder", true,
         {{"billID", 6}, {"wsName", "WS04"}, {"Customer", "c8"}, {"bdID", 2}, {"soType", i16(2)}, {"soID", "O1"},
          {"soDescription", "Scan"}, {"soUnit", "page"}, {"soTax", 18.0}, {"soQuantity", 4.0}, {"soRate", money("0.1236")},
          {"soDevice", "hp"}, {"soKey", "k"}, {"sID", "S7"}, {"sType", i16(3)}, {"sDescription", "Copy"},
          {"sQuantity", 2.0}, {"sPrice", 0.5}, {"sUnit", "sheet"}, {"sTax", 8.0}, {"sAwardPoints", "2.5"},
          {"PreviousAmount", money("1234.5678")}, {"soWsName", ""}}},
        {"a 16-bit value out of range and points that are no number keep their values", "ovServices",
         chain({element("ServiceRecord", {{"sotype", "1"}})}, {field("cbServices", "S1"), field("txtsAwardPointsS1", "3")}),
         chain({element("ServiceRecord", {{"sotype", "70000"}})}, {field("cbServices", "S1"), field("txtsAwardPointsS1", "x")}),
         false, "", true, {{"soType", i16(1)}, {"sAwardPoints", "3"}}},
        {"an application", "ovOpenApps", {},
         chain({element("cmdEndTask"), element("AppRecord", {{"appHwnd", "655362"}, {"appName", "notepad.exe"}, {"wsName", "WS05"}})}),
         true, "cmdEndTask", true, {{"appHwnd", 655362}, {"appName", "notepad.exe"}, {"wsName", "WS05"}}},
        {"a redemption item: its own fields, whole days half to even, the box by its value text", "ovRedemptionItem", {},
         chain({element("cmdRedeemPrint"), element("RedemptionItem", {{"cId", "c9"}})},
               {field("cbRedemptionItems", "R2"), field("txtsTypeR2", "4"), field("txtsDescriptionR2", "Hour"),
                field("txtsUnitR2", "hour"), field("txtsTaxR2", "0"), field("txtQuantity", "1"), field("txtInUnits", "60"),
                field("txtInPoints", "100"), box("chkCanChangePassword", true), field("txtExpirationDays", "12.5"),
                field("txtID", "T9"), field("txtPassword", "tp9")}),
         true, "cmdRedeemPrint", true,
         {{"cID", "c9"}, {"sID", "R2"}, {"sType", i16(4)}, {"sDescription", "Hour"}, {"sUnit", "hour"}, {"sTax", 0.0},
          {"sQuantity", 1.0}, {"sPriceInUnits", 60.0}, {"sPriceInPoints", 100.0}, {"CanChangePassword", i16(0)},
          {"ExpirationDays", 12}, {"TicketId", "T9"}, {"TicketPassword", "tp9"}}},
    };
    for (const Case& c : cases)
        check(c);
}

} // namespace
} // namespace ov::test
