#include "tests/support/StoreFixture.h"

#include "server/datastore/ComputedColumnKind.h"
#include "server/datastore/Schema.h"

#include <sqlite3.h>

#include <memory>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

// A recordset compiles a statement a second time, to learn the columns it
// reads, only for a result column whose name those reads can decide. These
// hold the early answer (no second compile: no kind) against the kind the
// reads of the real compile give, over statements of every shape.
class ComputedColumnKindTest : public StoreFixture {
protected:
    // Each result column without a table: the early answer must be the one
    // the statement's reads give. Returns how many columns the reads gave a
    // kind, so that a table of cases shows it reached both answers.
    int expectEarlyAnswerHolds(const QString& sql)
    {
        SCOPED_TRACE(sql.toStdString());
        sqlite3_stmt* raw = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(db->cnn->handle(), utf8.constData(), int(utf8.size()), &raw, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db->cnn->handle());
        const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, &sqlite3_finalize);
        if (!statement)
            return 0;
        const std::vector<ReadColumn> reads = db->cnn->columnsRead(sql);
        int decided = 0;
        for (int i = 0; i < sqlite3_column_count(raw); ++i) {
            if (sqlite3_column_table_name(raw, i))
                continue;
            const QString name = QString::fromUtf8(sqlite3_column_name(raw, i));
            const std::optional<ColumnKind> slow = ComputedColumnKind::of(name, reads);
            if (!ComputedColumnKind::readsCanDecide(name))
                EXPECT_EQ(slow, std::nullopt) << "column " << name.toStdString();
            decided += slow.has_value();
        }
        return decided;
    }
};

TEST_F(ComputedColumnKindTest, ANameTheReadsCannotDecideHasNoKindWhateverTheStatementReads)
{
    exec(u"CREATE TEMP TABLE Scratch (bAmount INTEGER, one INTEGER, cID TEXT)"_s);
    exec(u"CREATE TEMP VIEW Totals AS SELECT bCustomer, SUM(bAmount) AS Total FROM Billing GROUP BY bCustomer"_s);
    const std::pair<const char*, int> cases[] = {
        // Expressions without a table.
        {"SELECT 1 AS one", 0},
        {"SELECT 1", 0},
        {"SELECT 'x' AS bAmount", 0},
        {"SELECT NULL AS bTime, 2 * 3 AS six", 0},
        {"SELECT (SELECT MAX(bTime) FROM Billing) AS bTime", 1},
        {"SELECT (SELECT MAX(bTime) FROM Billing) AS latest", 0},
        // Aggregates, aliased and not.
        {"SELECT SUM(bAmount) FROM Billing", 1},
        {"SELECT sum(b.bAmount) AS Total FROM Billing b", 0},
        {"SELECT COUNT(*) FROM Billing", 0},
        {"SELECT COUNT(*) AS bAmount FROM Billing", 1},
        {"SELECT MAX(\"bTime\"), MIN(DISTINCT bOpen), AVG(bAmount) FROM Billing", 3},
        {"SELECT MAX(bTime) AS [when] FROM Billing", 0},
        // Expressions over a table, named after one of its columns or not.
        {"SELECT bAmount + 0 AS BAMOUNT FROM Billing", 1},
        {"SELECT bAmount + 0 FROM Billing", 0},
        {"SELECT bAmount + 0 AS cCredit FROM Billing", 0},
        {"SELECT cCredit * 2 AS cCredit, cID || '' AS cid FROM Customers", 2},
        // Joins and aliases.
        {"SELECT b.bID + 0 AS bID, d.bdID + 0 AS bdID FROM Billing b JOIN BillingDetails d ON d.bdBill = b.bID", 2},
        {"SELECT b.bAmount + 0 AS amount FROM Billing b JOIN Customers c ON c.cID = b.bCustomer", 0},
        {"SELECT SUM(c.cCredit) FROM Billing b JOIN Customers c ON c.cID = b.bCustomer", 1},
        // Stored queries, the server's and a page's own; a page's own table.
        {"SELECT bdServiceTypeQuantity + 0 AS bdServiceTypeQuantity FROM Bills", 1},
        {"SELECT SUM(Total) FROM Totals", 0},
        {"SELECT Total + 0 AS bAmount FROM Totals", 1},
        {"SELECT bAmount + 0 AS bAmount, one + 0 AS one FROM Scratch", 0},
        {"SELECT SUM(bAmount) FROM Scratch", 0},
        // A union and a table-valued result.
        {"SELECT bAmount + 0 AS bAmount FROM Billing UNION ALL SELECT 1", 1},
        {"SELECT value AS one FROM json_each('[1,2]')", 0},
    };
    for (const auto& [sql, decided] : cases)
        EXPECT_EQ(expectEarlyAnswerHolds(QString::fromUtf8(sql)), decided) << sql;
}

// Every column name of the schema, over every table and stored query, each as
// a bare constant and as its aggregates: the early answer never differs.
TEST_F(ComputedColumnKindTest, EveryNameOfTheSchemaOverEveryTableAgrees)
{
    QStringList names{u"one"_s, u"n"_s, u"Total"_s};
    for (const TableDefinition& table : Schema::tables())
        for (const ColumnDefinition& column : table.columns)
            names << column.name << column.name.toUpper();
    QStringList sources;
    for (const TableDefinition& table : Schema::tables())
        sources << table.name;
    for (const ViewDefinition& view : Schema::views())
        sources << view.name;
    int decided = 0;
    for (const QString& source : sources) {
        QStringList columns;
        for (const QString& name : names)
            columns << u"1 AS \"%1\""_s.arg(name);
        // With every column of the source read, so that its reads name it.
        decided += expectEarlyAnswerHolds(u"SELECT %1, * FROM \"%2\""_s.arg(columns.join(u", "_s), source));
    }
    EXPECT_GT(decided, 0) << "some name took a kind from a table it was read over";
}

} // namespace
} // namespace ov::test
