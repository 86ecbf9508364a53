/*
 * Compares the database the fixture provides with the declarations in Schema, then runs statements
 * against it to check what readers and writers depend on: names matched in any letter case,
 * defaults for columns an INSERT leaves out, a printer name that cannot be added twice, and the
 * rows the stored queries select. The tests write through the exec helper and look at the result
 * through read. They count on tables that start empty; the last one, for instance, takes its first
 * bill to have number 1.
 */
#include "tests/support/StoreFixture.h"

#include "server/datastore/Schema.h"

namespace ov::test {
namespace {

using SchemaTest = StoreFixture;

TEST_F(SchemaTest, TheDatabaseHoldsEveryTableAndStoredQueryOfTheSchema)
{
    QStringList tables;
    QStringList views;
    // Rows of another type, such as indexes, pass the WHERE but match neither type test below; the
    // LIKE keeps SQLite's own tables out.
    for (auto rs = db->cnn->execute(q("SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'"));
         !rs->eof(); rs->moveNext()) {
        if (rs->value(0) == Variant(q("table")))
            tables << rs->value(1).asString();
        if (rs->value(0) == Variant(q("view")))
            views << rs->value(1).asString();
    }
    QStringList declared;
    for (const TableDefinition& table : Schema::tables()) {
        declared << table.name;
        QStringList created, columns;
        for (auto rs = read(q("SELECT name FROM pragma_table_info(:pTable)"), {{q("pTable"), ParameterType::Text, table.name}});
             !rs->eof(); rs->moveNext())
            created << rs->value(0).asString();
        for (const ColumnDefinition& column : table.columns)
            columns << column.name;
        // Neither list is sorted, so a column in a different position fails just as a missing one
        // does.
        EXPECT_EQ(created, columns) << table.name.toStdString();
    }
    tables.sort(Qt::CaseInsensitive);
    declared.sort(Qt::CaseInsensitive);
    EXPECT_EQ(tables, declared);
    // Two empty lists would compare equal as well; these names make sure that there is something
    // to compare.
    for (const char* core : {"Billing", "BillingDetails", "Customers", "Options", "Shifts"})
        EXPECT_TRUE(tables.contains(q(core))) << core;
    // A new view has to go into the expected list at its sorted place, since only the list read
    // from the database is sorted.
    views.sort();
    EXPECT_EQ(views, QStringList({q("ActiveLanguage"), q("Bills"), q("LngEnglishMessages"), q("LngMessagesAll"),
                                  q("OpenBills"), q("RecentBills")}));
}

TEST_F(SchemaTest, NamesOfTablesAndColumnsAreMatchedWithoutRegardToCase)
{
    exec(q("INSERT INTO WSUSAGE (SHIFTID, WSNAME, billingtime) VALUES (1, 'pc1', 4)"));
    // The row was stored with 'pc1' and is found by 'PC1', so the values of this column compare
    // without regard to case, not just the names.
    auto rs = read(q("SELECT * FROM wsusage WHERE wsName = 'PC1'"));
    EXPECT_EQ(rs->value(q("BillingTime")), Variant(std::int32_t{4}));
    // The INSERT gave no idle time, so this 0 is the column's default.
    EXPECT_EQ(rs->value(q("IDLETIME")), Variant(std::int32_t{0}));
    EXPECT_EQ(Schema::columnKind(q("customers"), q("cgroup")), ColumnKind::Text);
    EXPECT_EQ(Schema::columnKind(q("Billing"), q("bAmount")), ColumnKind::Currency);
    EXPECT_EQ(Schema::computedColumnKind(q("BDSERVICETYPEQUANTITY")), ColumnKind::Double);
}

TEST_F(SchemaTest, ValuesTheServerNeverWritesHaveTheirDefaults)
{
    exec(q("INSERT INTO Customers (cID) VALUES ('ann')"));
    exec(q("INSERT INTO ServerSessions (ssShiftID, ssEmployee, ssOpen) VALUES (1, 'emp', -1)"));
    exec(q("INSERT INTO EventLog (elActiveShift, elWorkstation, elEvent) VALUES (1, 'Server', 'x')"));

    auto customer = read(q("SELECT * FROM Customers"));
    // Without a default these would be NULL, and in SQL NULL + 1.25 is still NULL, so the addition
    // below would be lost.
    for (const char* money : {"cTotalAmount", "cTotalPayment"})
        EXPECT_EQ(customer->value(q(money)), Variant(Currency())) << money;
    for (const char* points : {"cAwardedPoints", "cUsedPoints"})
        EXPECT_EQ(customer->value(q(points)), Variant(0.0)) << points;

    // A total that starts at 0 grows when added to inside the database.
    exec(q("UPDATE Customers SET cTotalAmount = cTotalAmount + :pTotalAmount WHERE cID = :pID"),
         {{q("pTotalAmount"), ParameterType::Currency, 1.25}, {q("pID"), ParameterType::Text, q("ann")}});
    // Raw currency counts ten-thousandths: 0 + 1.25 reads back as 12500.
    EXPECT_EQ(read(q("SELECT cTotalAmount FROM Customers"))->value(0), Variant(Currency::fromRaw(12500)));

    const QDateTime now = QDateTime::currentDateTime();
    for (const char* sql : {"SELECT ssFrom FROM ServerSessions", "SELECT elTime FROM EventLog"}) {
        const Variant stamped = read(q(sql))->value(0);
        ASSERT_EQ(stamped.type(), Variant::Type::Date) << sql;
        // The rows were stamped before `now` was taken; two minutes leave room for a slow run.
        EXPECT_LE(std::abs(stamped.asDate().toDateTime().secsTo(now)), 120) << sql;
    }
}

TEST_F(SchemaTest, ThePrinterNameIsAKeySoRepeatedAdditionsDoNotPileUp)
{
    exec(q("INSERT INTO Printers (pName) VALUES ('Laser')"));
    auto cmd = db->CreateCommand(q("INSERT INTO Printers (pName) VALUES ('laser')"));
    // The key takes 'laser' for the 'Laser' already there, so this insert fails and the count
    // below stays at 1.
    EXPECT_FALSE(cmd->execute());
    EXPECT_EQ(read(q("SELECT * FROM Printers"))->recordCount(), 1);
}

TEST_F(SchemaTest, StoredQueriesGiveWhatTheirReadersRelyOn)
{
    exec(q("INSERT INTO Billing (bCustomer, bOpen, bIsBill) VALUES ('stored-open', -1, -1)"));
    exec(q("INSERT INTO Billing (bCustomer, bOpen, bIsBill) VALUES ('running', -1, 0)"));
    exec(q("INSERT INTO Billing (bCustomer, bOpen, bIsBill) VALUES ('closed', 0, -1)"));
    // The detail of type 2 comes first, with quantity 1: Bills has to pick the type 1 detail to
    // give 42.
    exec(q("INSERT INTO BillingDetails (bdBill, bdServiceType, bdServiceQuantity) VALUES (1, 2, 1)"));
    exec(q("INSERT INTO BillingDetails (bdBill, bdServiceType, bdServiceQuantity) VALUES (1, 1, 42)"));
    exec(q("INSERT INTO Lng (lID, lIsActive) VALUES ('English', 0)"));
    exec(q("INSERT INTO Lng (lID, lIsActive) VALUES ('Greek', -1)"));
    exec(q("INSERT INTO LngMessages (lmLngId, lmMsgId, lmMessage, lmMsgEnglish) VALUES ('English', 711, 'Minutes', 'Minutes')"));
    exec(q("INSERT INTO LngMessages (lmLngId, lmMsgId, lmMessage, lmMsgEnglish) VALUES ('Greek', 711, 'Lepta', 'Minutes')"));

    // Gives the first column of the result as text, whatever it holds; quantities and messages are
    // read through it too.
    const auto customersOf = [&](const char* sql) {
        QStringList out;
        for (auto rs = read(q(sql)); !rs->eof(); rs->moveNext())
            out << textOf(rs->value(0));
        return out;
    };
    EXPECT_EQ(customersOf("SELECT bCustomer FROM OpenBills ORDER BY bID"), QStringList({q("stored-open")}));
    // Here bIsBill decides and bOpen does not: 'running' is left out while 'closed' stays in.
    EXPECT_EQ(customersOf("SELECT bCustomer FROM RecentBills ORDER BY bID"), QStringList({q("stored-open"), q("closed")}));
    EXPECT_EQ(customersOf("SELECT bdServiceTypeQuantity FROM Bills WHERE bID = 1"), QStringList({q("42")}));
    EXPECT_EQ(customersOf("SELECT lmMessage FROM LngMessagesAll WHERE lmLngID = 'greek'"), QStringList({q("Lepta")}));
    EXPECT_EQ(customersOf("SELECT lmMessage FROM LngEnglishMessages"), QStringList({q("Minutes")}));
    EXPECT_EQ(customersOf("SELECT lmMessage FROM ActiveLanguage"), QStringList({q("Lepta")}));
}

} // namespace
} // namespace ov::test
