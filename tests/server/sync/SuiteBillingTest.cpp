// The suite billing link on the hub: QLT bills, the broker conversation with a
// recording broker, and the suites' accounts at check-in and check-out.
#include "server/sync/SuiteBilling.h"
#include "server/sessions/CustomerCredentials.h"
#include "tests/support/BillingFixture.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/RecordingConsole.h"

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

struct SuiteFixture : BillingFixture {
    SuiteBilling& suite() { return *hub->suiteBilling(); }

    void exec(const QString& sql) { ASSERT_TRUE(db->cnn->executeScript(sql)) << sql.toStdString(); }

    QStringList rows(const QString& sql)
    {
        QStringList result;
        const RecordsetPtr rs = db->cnn->execute(sql);
        for (; rs->isOpen() && !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << textOf(rs->value(i));
            result << cells.join(u'|');
        }
        return result;
    }

    // A charge at the given time, unposted.
    void charge(int id, const QString& time, const QString& description = u"Print"_s)
    {
        exec(u"INSERT INTO QLTBilling (ID, qltOVBill, qltAmount, qltCustomer, qltTime, qltWsName, qltPayment, qltShift,"
             " qltCustomerGroup, qltServiceType, qltServiceID, qltServiceDescription, qltServiceQuantity,"
             " qltServiceUnit, qltServiceRate, QLTDayID, qltPosted) VALUES (%1, 12, 15000, '7_1', '%2', 'PC1', 0, 3,"
             " 'Std', 2, 'PRN', '%3', 3, 'page', 5000, 61, 0)"_s.arg(id).arg(time, description));
    }
};

TEST(SuiteBilling, AQltBillCarriesItsEighteenColumnsInOrderEscapedAndEmptyWhereUnset)
{
    SuiteFixture f;
    f.charge(4, u"2024-03-01 12:30:00"_s, u"A4 & <colour>"_s);
    EXPECT_EQ(f.suite().RetrieveQLTBillAsXML(4),
              u"<QLTBill><QLTID>4</QLTID><OVBill>12</OVBill><Amount>1.5</Amount><Customer>7_1</Customer>"
              "<Time>3/1/2024 12:30:00 PM</Time><wsName>PC1</wsName><Payment>0</Payment><Shift>3</Shift>"
              "<CustomerGroup>Std</CustomerGroup><Suite></Suite><ServiceType>2</ServiceType><ServiceID>PRN</ServiceID>"
              "<ServiceDescription>A4 &amp; &lt;colour&gt;</ServiceDescription><ServiceQuantity>3</ServiceQuantity>"
              "<ServiceUnit>page</ServiceUnit><ServiceRate>0.5</ServiceRate><DayID>61</DayID><Posted>False</Posted>"
              "</QLTBill>"_s);
    EXPECT_EQ(f.suite().RetrieveQLTBillAsXML(5), QString());
}

TEST(SuiteBilling, TheBrokerPullsTheEarliestUnpostedChargesAndMarksThem)
{
    SuiteFixture f;
    Variant bill;
    EXPECT_FALSE(f.suite().GetUnpostedBill(bill));
    EXPECT_EQ(textOf(bill), QString());

    f.charge(1, u"2024-03-01 12:00:00"_s);
    f.charge(2, u"2024-03-01 11:00:00"_s);
    f.charge(3, u"2024-03-01 11:00:00"_s);
    EXPECT_EQ(f.suite().NumOfUnpostedBills(), 3);
    ASSERT_TRUE(f.suite().GetUnpostedBill(bill));
    EXPECT_EQ(textOf(bill), f.suite().RetrieveQLTBillAsXML(2) + f.suite().RetrieveQLTBillAsXML(3));

    for (std::int32_t posted : {2, 3}) {
        f.suite().MarkBillAsPosted(posted);
    }
    EXPECT_EQ(f.suite().NumOfUnpostedBills(), 1);
    ASSERT_TRUE(f.suite().GetUnpostedBill(bill));
    EXPECT_EQ(textOf(bill), f.suite().RetrieveQLTBillAsXML(1));
    EXPECT_TRUE(f.suite().RetrieveQLTBillAsXML(2).contains(u"<Posted>True</Posted>"_s));
}

TEST(SuiteBilling, ChargesReachTheRegisteredBrokerOnlyUntilItLeaves)
{
    SuiteFixture f;
    f.station(u"PC1"_s);
    f.hub->Item(u"PC1"_s)->Suite = u"7"_s;
    f.addCustomer(u"ann"_s, 0);
    f.openShift();
    ASSERT_TRUE(f.logOn(u"PC1"_s, u"ann"_s, 10));
    auto first = std::make_shared<RecordingConsole>();
    auto second = std::make_shared<RecordingConsole>();
    f.suite().ConnectBroker(first);

    const auto printCharge = [&] {
        return f.billOf(u"PC1"_s)->AddQLTPrintingBill(f.billOf(u"PC1"_s)->BillId(), u"PC1"_s, u"ann"_s, u"PRN"_s, 2,
                                                      Currency::fromRaw(2500));
    };
    ASSERT_TRUE(printCharge());
    const QString id = f.rows(u"SELECT MAX(ID) FROM QLTBilling"_s).value(0);
    ASSERT_EQ(first->calls.size(), 1);
    EXPECT_EQ(first->calls.front(),
              u"NewBill(<QLTBills>"_s + f.suite().RetrieveQLTBillAsXML(id.toInt()) + u"</QLTBills>)"_s);
    EXPECT_TRUE(first->calls.front().contains(u"<QLTID>"_s + id + u"</QLTID>"_s));
    EXPECT_TRUE(first->calls.front().contains(u"<Suite>7</Suite>"_s));
    EXPECT_EQ(f.suite().NumOfUnpostedBills(), 1);

    f.suite().ConnectBroker(second);
    ASSERT_TRUE(printCharge());
    EXPECT_EQ(first->calls.size(), 1);
    EXPECT_EQ(second->calls.size(), 1);

    f.suite().DisconnectBroker();
    f.suite().DisconnectBroker();
    EXPECT_EQ(second->calls.back(), u"DisconnectOVServer()"_s);
    ASSERT_TRUE(printCharge());
    EXPECT_EQ(second->calls.size(), 2);
    EXPECT_EQ(f.suite().NumOfUnpostedBills(), 3);
}

const QString SuiteRows = uR"(
    INSERT INTO CustomerGroups (cgID, cgDefault, cgCredit, cgExpirationDays) VALUES ('Std', -1, 50000, 3);
    INSERT INTO Workstations (wsName, wsSuite) VALUES ('PC2', '7'), ('PC1', '7'), ('PC3', '8'), ('PC4', NULL), ('PC5', '');
)"_s;

TEST(SuiteBilling, CheckInGivesEachSuiteWorkstationAnAccountOfItsOwnAndCheckOutDisablesThem)
{
    SuiteFixture f;
    f.exec(SuiteRows);
    f.station(u"PC1"_s);
    QString suite = u"7"_s;
    ASSERT_TRUE(f.suite().CheckIn(suite));
    EXPECT_EQ(f.rows(u"SELECT wsName, wsQLTCustomerID FROM Workstations ORDER BY rowid"_s),
              (QStringList{u"PC2|7_1"_s, u"PC1|7_2"_s, u"PC3|"_s, u"PC4|"_s, u"PC5|"_s}));
    EXPECT_EQ(f.rows(u"SELECT cID, CGroup, cCredit, cExpirationDays, cEnabled FROM Customers ORDER BY cID"_s),
              (QStringList{u"7_1|Std|5|3|False"_s, u"7_2|Std|5|3|False"_s}));
    EXPECT_EQ(f.hub->Item(u"PC1"_s)->QLTCustomerID, u"7_2"_s);

    // The desk enabled the new accounts; check-out disables them again.
    f.exec(u"UPDATE Customers SET cEnabled = -1"_s);

    f.suite().CheckOut(suite);
    EXPECT_EQ(f.rows(u"SELECT wsQLTCustomerID FROM Workstations WHERE wsSuite = '7'"_s), (QStringList{u""_s, u""_s}));
    EXPECT_EQ(f.rows(u"SELECT cID, cEnabled FROM Customers ORDER BY cID"_s),
              (QStringList{u"7_1|False"_s, u"7_2|False"_s}));
    EXPECT_EQ(f.hub->Item(u"PC1"_s)->QLTCustomerID, QString());
}

TEST(SuiteBilling, AnEmptySuiteIdChecksInNoWorkstationWithoutASuite)
{
    SuiteFixture f;
    f.exec(SuiteRows);
    QString none;
    ASSERT_TRUE(f.suite().CheckIn(none));
    EXPECT_EQ(f.rows(u"SELECT COUNT(*) FROM Customers"_s), QStringList{u"0"_s});
    EXPECT_EQ(f.rows(u"SELECT COUNT(*) FROM Workstations WHERE wsQLTCustomerID <> ''"_s), QStringList{u"0"_s});
}

TEST(SuiteBilling, SuiteAccountNumbersFollowTheLargestAndTheSuiteMatchesInItsOwnCaseOnly)
{
    SuiteFixture f;
    f.exec(SuiteRows + u"UPDATE Workstations SET wsSuite = 'Blue' WHERE wsName = 'PC3';"
                       "INSERT INTO Customers (cID) VALUES ('7_9'), ('7_10'), ('7_2');"_s);
    QString seven = u"7"_s;
    EXPECT_EQ(f.suite().GenerateQLTCustomerID(seven), u"7_11"_s);
    EXPECT_EQ(f.suite().GenerateQLTCustomerID(seven), u"7_12"_s);
    QString otherCase = u"blue"_s;
    ASSERT_TRUE(f.suite().CheckIn(otherCase));
    EXPECT_EQ(f.rows(u"SELECT wsQLTCustomerID FROM Workstations WHERE wsName = 'PC3'"_s), QStringList{u""_s});
    EXPECT_TRUE(f.rows(u"SELECT cID FROM Customers WHERE cID LIKE 'blue%'"_s).isEmpty());
}

// A suite's accounts are named after it: one whose ids a workstation could
// not carry checks in nothing and hands out no id, with the reason.
TEST(SuiteBilling, ASuiteWhoseAccountIdsCannotBeStoredIsRefused)
{
    for (const QString& name : {u"a|b"_s, u" 7"_s, u"x\u0001y"_s, u"7\u200B"_s, u"Ελ"_s}) {
        SCOPED_TRACE(name.toStdString());
        SuiteFixture f;
        f.exec(SuiteRows);
        f.exec(u"UPDATE Workstations SET wsSuite = '%1' WHERE wsSuite = '7'"_s.arg(name));
        QString suite = name;
        const Expected<void> checkedIn = f.suite().CheckIn(suite);
        ASSERT_FALSE(checkedIn);
        EXPECT_EQ(checkedIn.error().code, CustomerCredentials::Refused);
        const Expected<QString> generated = f.suite().GenerateQLTCustomerID(suite);
        ASSERT_FALSE(generated);
        EXPECT_EQ(generated.error().code, CustomerCredentials::Refused);
        EXPECT_EQ(f.rows(u"SELECT COUNT(*) FROM Customers"_s), QStringList{u"0"_s});
        EXPECT_EQ(f.rows(u"SELECT COUNT(*) FROM Workstations WHERE wsQLTCustomerID <> ''"_s), QStringList{u"0"_s});
    }
}

TEST(SuiteBilling, AnAccountTheStoreRefusesIsNotHandedToTheWorkstation)
{
    SuiteFixture f;
    f.exec(SuiteRows + u"CREATE TRIGGER refuse_accounts BEFORE INSERT ON Customers"
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END;"_s);
    f.station(u"PC1"_s);
    f.hub->Item(u"PC1"_s)->QLTCustomerID = u"earlier"_s;
    QString suite = u"7"_s;
    ASSERT_TRUE(f.suite().CheckIn(suite));
    EXPECT_EQ(f.rows(u"SELECT wsQLTCustomerID FROM Workstations WHERE wsSuite = '7'"_s), (QStringList{u""_s, u""_s}));
    EXPECT_EQ(f.hub->Item(u"PC1"_s)->QLTCustomerID, u"earlier"_s);
}

} // namespace
} // namespace ov::test
