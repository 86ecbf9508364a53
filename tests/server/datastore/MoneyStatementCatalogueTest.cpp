// Every bill, customer and synchronisation statement, called by name through
// the gateway's member table on a fresh database with a few seeded rows: each
// must run and answer in its shape.

#include "tests/server/datastore/StatementFixture.h"

#include "server/datastore/Recordset.h"

namespace ov::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Selects which checks the parameterised test makes on an answer; a new value needs its own branch
// in that switch.
enum class Shape {
    Rows,   // an open recordset with the expected number of rows
    Writes, // changes at least one seeded row
    Number, // a Long with the expected value
};

// One row of the catalogue. The name serves three times: to find the member, to name the test and
// to print the parameter.
struct Call {
    const char* name;
    Arguments args;
    Shape shape;
    // Ignored for Shape::Writes, where the lists below pass 0.
    int expected; // rows, or the number
};

// GoogleTest finds this by argument lookup and prints the member's name instead of the bytes of
// the struct.
void PrintTo(const Call& call, std::ostream* os) { *os << call.name; }

// GoogleTest accepts only letters, digits and underscores here and needs unique names, so a member
// can appear once in each list below. A second call of the same member with other arguments needs
// a different suffix.
std::string methodName(const ::testing::TestParamInfo<Call>& info) { return info.param.name; }

// Kept apart from the parameterised class so that the plain TEST_F cases at the end can use the
// same rows.
class SeededDatabase : public StatementFixture {
protected:
    void SetUp() override
    {
        StatementFixture::SetUp();
        // A fatal failure here leaves SetUp before seed runs, and GoogleTest then skips the test
        // body.
        ASSERT_TRUE(db);
        seed();
    }

    // Rows that every writer's condition can find and every reader can return.
    void seed()
    {
        // The first bill on a fresh database gets id 1, the id that most of the calls below pass.
        // It is open and has bIsBill set.
        insert(u"Billing"_s, {{u"bCustomer"_s, u"ann"_s}, {u"bWsName"_s, u"PC1"_s},
                               {u"bTime"_s, at(2024, 5, 1, 10, 0)}, {u"bOpen"_s, -1}, {u"bIsBill"_s, -1},
                               {u"bSynchID"_s, 5}, {u"bSentId"_s, 1}, {u"bDayID"_s, 122},
                               {u"bServiceType"_s, 1}, {u"bAmount"_s, money(3)}});
        // Bill 2 is open as well, but it is the single row with bIsBill 0: NotBills expects one
        // row, and so does OpenBills although two rows are open.
        insert(u"Billing"_s, {{u"bCustomer"_s, u"bob"_s}, {u"bWsName"_s, u"PC2"_s}, {u"bOpen"_s, -1},
                               {u"bIsBill"_s, 0}, {u"bSynchID"_s, 0}});
        // Bill 3 is the one closed bill, so openBill has something to change when it is called
        // with 3. It is also the highest id, which MaxBillID must return.
        insert(u"Billing"_s, {{u"bCustomer"_s, u"ann"_s}, {u"bWsName"_s, u"PC1"_s},
                               {u"bTime"_s, at(2024, 4, 1, 9, 0)}, {u"bOpen"_s, 0}, {u"bIsBill"_s, -1},
                               {u"bSynchID"_s, 7}});
        // Bill 1 gets two details and bill 3 gets one, so BillDetail with 1 expects 2 rows and
        // BillDetails expects 3. DeleteService with 2 relies on the second of them having id 2.
        insert(u"BillingDetails"_s, {{u"bdBill"_s, 1}, {u"bdServiceType"_s, 1}, {u"bdServiceQuantity"_s, 30.0}});
        insert(u"BillingDetails"_s, {{u"bdBill"_s, 1}, {u"bdServiceType"_s, 2}, {u"bdAmount"_s, money(1)}});
        insert(u"BillingDetails"_s, {{u"bdBill"_s, 3}, {u"bdServiceType"_s, 1}, {u"bdServiceQuantity"_s, 45.0}});
        insert(u"UrlStats"_s, {{u"usBillID"_s, 1}, {u"usUrl"_s, u"http://example.org/"_s}});
        // The 7 in cVI is the only value given for that column and is what MaxCAVI must return.
        insert(u"Customers"_s, {{u"cID"_s, u"ann"_s}, {u"cSynchID"_s, 3}, {u"cVI"_s, 7}});
        // QLTLastSuiteCustomer called with 101 must answer 5, one more than the 4 after the
        // underscore of this id.
        insert(u"Customers"_s, {{u"cID"_s, u"101_4"_s}, {u"cSynchID"_s, 4}});
        insert(u"CustomerAccountUpdates"_s, {{u"cauCustomer"_s, u"ann"_s}, {u"cauSynchID"_s, 2}});
        insert(u"PrepaidCards"_s, {{u"pcID"_s, u"S1"_s}});
        insert(u"RecordsSynchronizationID"_s, {{u"rsID"_s, u"BSID"_s}, {u"rsValue"_s, 9}});
        insert(u"QLTBilling"_s, {{u"qltCustomer"_s, u"ann"_s}, {u"qltServiceType"_s, 1},
                                  {u"qltTime"_s, at(2024, 5, 1, 10, 0)}, {u"QLTDayID"_s, 122}});
    }
};

class MoneyStatementCatalogue : public SeededDatabase, public ::testing::WithParamInterface<Call> {};

TEST_P(MoneyStatementCatalogue, RunsByNameAndAnswersInItsShape)
{
    const Call& call = GetParam();
    // Taken after seeding, so the inserts of SetUp do not count as changes made by the call.
    const int changesBefore = changesSoFar();

    const DispatchResult result = db->call(QString::fromLatin1(call.name), call.args);

    // Must hold before value() is read; on a refused call the error's description is printed.
    ASSERT_TRUE(result.ok()) << result.error().description.toStdString();
    const Variant& value = result.value();
    switch (call.shape) {
    case Shape::Rows: {
        ASSERT_TRUE(value.isObject());
        // The gateway hands back a general automation object, so the cast shows that it is a
        // recordset, and the assertion after it keeps a null pointer from being used.
        auto rows = std::dynamic_pointer_cast<Recordset>(value.asObject());
        ASSERT_TRUE(rows);
        // A reader whose statement failed still returns a recordset, only a closed one, so the
        // reason has to be taken from its lastError.
        ASSERT_TRUE(rows->isOpen()) << rows->lastError().toString().toStdString();
        EXPECT_EQ(rows->recordCount(), call.expected);
        break;
    }
    case Shape::Writes:
        // The returned value is empty whether or not the statement worked, so the change counter
        // below is what proves that a row was written.
        EXPECT_TRUE(value.isEmpty());
        EXPECT_GT(changesSoFar(), changesBefore) << "the statement failed or matched no seeded row";
        break;
    case Shape::Number:
        // The type is asserted first so that a value of another type is reported as such rather
        // than read as a Long.
        ASSERT_EQ(value.type(), Variant::Type::Long);
        EXPECT_EQ(value.asLong(), call.expected);
        break;
    }
}

// Automation dates count days from 30 December 1899 with the time as a fraction, so this is noon
// on 1 May 2024.
const Variant Day = Variant(AutomationDate(45413.5));

// Each call runs on its own freshly seeded database, so CloseBill or DeleteService cannot disturb
// the row counts of another entry, and the order of the list does not matter. Changing a seeded
// row can change the expected numbers here.
INSTANTIATE_TEST_SUITE_P(
    Bills, MoneyStatementCatalogue,
    ::testing::Values(
        Call{"MakeAllBills", {}, Shape::Writes, 0},
        Call{"Bill", {1}, Shape::Rows, 1},
        Call{"OpenBills", {}, Shape::Rows, 1},
        Call{"CloseBill", {1}, Shape::Writes, 0},
        Call{"BillPayment", {1, 2.5, std::int16_t(0)}, Shape::Writes, 0},
        Call{"openBill", {3}, Shape::Writes, 0},
        Call{"UpdateBill", {1, Currency::fromWhole(4), Currency::fromWhole(4), 1.5}, Shape::Writes, 0},
        Call{"MakeBill", {1, Currency::fromWhole(4), Currency::fromWhole(4), "PC1", std::int16_t(-1), 11, "S",
                          2.0, "emp"}, Shape::Writes, 0},
        Call{"MakeLoyaltyBill", {1, Currency::fromWhole(4), Currency::fromWhole(4), "PC1", std::int16_t(-1), 11,
                                 "S", 2.0, "emp"}, Shape::Writes, 0},
        Call{"RecentBills", {}, Shape::Rows, 2},
        Call{"UpdateBillCredit", {1, -1.0}, Shape::Writes, 0},
        Call{"ResetBillingHistory", {"ann"}, Shape::Writes, 0},
        Call{"toNewShift", {8}, Shape::Writes, 0},
        Call{"Bills", {}, Shape::Rows, 3},
        Call{"ToSend", {0}, Shape::Rows, 1},
        Call{"BillDetail", {1}, Shape::Rows, 2},
        Call{"BillDetails", {}, Shape::Rows, 3},
        Call{"BillingDetailsBill", {1}, Shape::Rows, 1},
        Call{"MakeBillingDetails", {1, "PC1", 1, 31.0, "Standard", Currency::fromWhole(5), Currency::fromWhole(5),
                                    1.0}, Shape::Writes, 0},
        Call{"MakeLoyaltyBillingDetails", {1, "PC1", 1, 31.0, "Standard", Currency::fromWhole(5),
                                           Currency::fromWhole(5), 1.0}, Shape::Writes, 0},
        Call{"AddBillService", {1, "PC1", std::int16_t(0), "Coffee", "Coffee", "cup", 20.0, 1.0, "2", 2.5, 0.0},
             Shape::Writes, 0},
        Call{"BillServicesAmount", {1, std::int16_t(100)}, Shape::Rows, 1},
        Call{"DeleteService", {2}, Shape::Writes, 0},
        Call{"MaxBillID", {}, Shape::Number, 3},
        Call{"NotBills", {}, Shape::Rows, 1},
        Call{"URLStats", {}, Shape::Rows, 1}),
    methodName);

// ANN and s1 differ in case from the seeded ann and S1, so these two entries also require that ids
// are compared without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Customers, MoneyStatementCatalogue,
    ::testing::Values(
        Call{"customers", {}, Shape::Rows, 2},
        Call{"customer", {"ANN"}, Shape::Rows, 1},
        Call{"CustomerBalance", {"ann"}, Shape::Rows, 1},
        Call{"ActivateAccount", {"ann", Day}, Shape::Writes, 0},
        Call{"ActivateLoyaltyProgram", {"ann", Day}, Shape::Writes, 0},
        Call{"UpdateCustomerTotals", {"ann", Currency::fromWhole(1), Currency::fromWhole(1)}, Shape::Writes, 0},
        Call{"CustomerAccountUpdates", {}, Shape::Rows, 1},
        Call{"LastCustomerLogonOld", {"ann"}, Shape::Rows, 1},
        Call{"LastCustomerLogon", {"ann"}, Shape::Rows, 1},
        Call{"MaxCAVI", {}, Shape::Number, 7},
        Call{"CustomerLastBill", {"ann"}, Shape::Rows, 1},
        Call{"Series", {"s1"}, Shape::Rows, 1}),
    methodName);

// CustomerForSynchronization is asked with 0 and expects both customers, whose cSynchID values are
// 3 and 4.
INSTANTIATE_TEST_SUITE_P(
    Synchronization, MoneyStatementCatalogue,
    ::testing::Values(
        Call{"GetSynchronizationIDs", {"BSID"}, Shape::Rows, 1},
        Call{"BillsForSynchronization", {0}, Shape::Rows, 1},
        Call{"CAUpdatesForSynchronization", {0}, Shape::Rows, 1},
        Call{"CustomerForSynchronization", {0}, Shape::Rows, 2},
        Call{"QLTLastBill", {"ann"}, Shape::Rows, 1},
        Call{"QLTBills", {}, Shape::Rows, 1},
        Call{"QLTBill", {1}, Shape::Rows, 1},
        Call{"QLTUnpostedBills", {1}, Shape::Rows, 1},
        Call{"NumOfUnpostedBills", {}, Shape::Number, 1},
        Call{"QLTLastSuiteCustomer", {"101"}, Shape::Number, 5}),
    methodName);

// Late-bound callers pass what they have; the member converts it as a typed
// parameter would, and refuses what does not convert without running: a number
// beyond the parameter's range with 6, anything else that does not convert with 13.
TEST_F(SeededDatabase, ArgumentsAreCoercedOrRefused)
{
    // The calls share one database and run in this order, so a case must not depend on rows that
    // an earlier successful one may have changed. Only the error code is compared. With no
    // arguments Bill answers 449, while 40000 exceeds the 32767 of a 16-bit parameter and
    // 3000000000 exceeds the 2147483647 of a 32-bit one.
    struct Case {
        const char* name;
        Arguments args;
        int error; // 0: runs
    } cases[] = {
        {"Bill", {"1"}, 0},
        {"Bill", {1.0}, 0},
        {"Bill", {"one"}, DispatchErrors::TypeMismatch},
        {"Bill", {}, 449},
        {"BillPayment", {1, "2.5", std::int16_t(-1)}, 0},
        {"BillPayment", {1, 2.5, 40000}, DispatchErrors::Overflow},
        {"ActivateAccount", {"ann", "not a date"}, DispatchErrors::TypeMismatch},
        {"QLTUnpostedBills", {3000000000.0}, DispatchErrors::Overflow},
    };
    for (Case& c : cases) {
        const DispatchResult result = db->call(QString::fromLatin1(c.name), c.args);
        // Success is folded into code 0, so one comparison covers both the calls that run and
        // those that are refused.
        EXPECT_EQ(result.ok() ? 0 : result.error().code, c.error) << c.name;
    }
}

TEST_F(SeededDatabase, RefusedArgumentsLeaveTheDatabaseAlone)
{
    // The baseline follows the seeding, so equality at the end means that neither refused call
    // wrote anything.
    const int before = changesSoFar();
    EXPECT_FALSE(db->call(u"CloseBill"_s, {"x"}).ok());
    // The first argument converts and the second does not, so a member that acted before
    // converting its whole list would show up in the counter.
    EXPECT_FALSE(db->call(u"UpdateCustomerTotals"_s, {"ann", "lots", 1}).ok());
    EXPECT_EQ(changesSoFar(), before);
}

} // namespace
} // namespace ov::test
