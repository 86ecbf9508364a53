// lower(), upper() and LIKE on the data objects' connections know the case of
// every letter, as the server's id matching does, and keep LIKE's forms.
#include "tests/support/StoreFixture.h"

#include "server/datastore/StoredName.h"

namespace ov::test {
namespace {

class TextFoldingTest : public StoreFixture {
protected:
    // The one value a statement gives, as text ("NULL" for null); the
    // engine's text when it fails.
    static QString valueOf(const ConnectionPtr& c, const QString& sql)
    {
        const RecordsetPtr rs = c->execute(sql);
        if (!rs->isOpen() || rs->eof())
            return q("error: ") + (rs->lastError().isSet() ? rs->lastError() : c->lastError()).description;
        const Variant v = rs->value(0);
        return v.isNull() ? q("NULL") : textOf(v);
    }

    std::vector<std::pair<const char*, ConnectionPtr>> connections()
    {
        ConnectionPtr page = otherConnection();
        page->confineToPage();
        return {{"the data store's", db->cnn}, {"a page's", page}, {"another", otherConnection()}};
    }
};

TEST_F(TextFoldingTest, LikeLowerAndUpperFoldEveryLettersCase)
{
    const struct {
        const char* sql;
        const char* value;
    } cases[] = {
        {"SELECT 'JÜRGEN' LIKE 'jür%'", "1"},
        {"SELECT 'jürgen' LIKE 'JÜR%'", "1"},
        {"SELECT 'ΣΊΣΥΦΟΣ' LIKE 'σίσυφος'", "1"}, // the final sigma folds as the others
        {"SELECT 'Ærø' LIKE '%RØ'", "1"},
        {"SELECT 'JÜRGEN' LIKE 'jur%'", "0"},   // no accent is dropped
        {"SELECT 'STRASSE' LIKE 'straße'", "0"}, // a letter folding into two is not matched
        {"SELECT 'München' LIKE 'M_nchen'", "1"}, // _ is one character, whatever its bytes
        {"SELECT 'Mnchen' LIKE 'M_nchen'", "0"},
        {"SELECT 'Ann' LIKE 'a%n%'", "1"},
        {"SELECT 'abcabd' LIKE '%ab_'", "1"},
        {"SELECT 'abcab' LIKE '%ab_'", "0"},
        {"SELECT '' LIKE '%'", "1"},
        {"SELECT 'a' LIKE ''", "0"},
        {"SELECT '10% OFF' LIKE '10!%%' ESCAPE '!'", "1"},
        {"SELECT '100 OFF' LIKE '10!%%' ESCAPE '!'", "0"},
        {"SELECT 'A_Ü' LIKE 'a\\_ü' ESCAPE '\\'", "1"},
        {"SELECT 'a' LIKE 'a!' ESCAPE '!'", "0"},
        {"SELECT 125 LIKE '12%'", "1"},
        {"SELECT NULL LIKE 'a'", "NULL"},
        {"SELECT 'a' LIKE NULL", "NULL"},
        {"SELECT 'JÜRGEN' NOT LIKE 'jür%'", "0"},
        {"SELECT like('jür%', 'JÜRGEN')", "1"},
        {"SELECT 'a' LIKE 'a' ESCAPE 'xy'", "error: ESCAPE expression must be a single character"},
        {"SELECT 'JÜRGEN' GLOB 'jür*'", "0"}, // GLOB keeps the case
        {"SELECT lower('JÜRGEN Ærø ΣΊΣΥΦΟΣ')", "jürgen ærø σίσυφοσ"},
        {"SELECT upper('jürgen ærø σίσυφος')", "JÜRGEN ÆRØ ΣΊΣΥΦΟΣ"},
        {"SELECT lower('ABC')", "abc"},
        {"SELECT upper(12.5)", "12.5"},
        {"SELECT lower(NULL)", "NULL"},
    };
    for (const auto& [name, connection] : connections()) {
        SCOPED_TRACE(name);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.sql);
            EXPECT_EQ(valueOf(connection, q(c.sql)), q(c.value));
        }
    }
}

// A search over a table finds what the server's id matching takes as the
// same id, and a pattern that changes from row to row is read afresh.
TEST_F(TextFoldingTest, ASearchFindsWhatTheServersIdMatchingTakesAsOne)
{
    const QStringList ids{q("JÜRGEN"), q("Jürgen2"), q("jurgen"), q("ÓSCAR"), q("Óscar_x")};
    for (const QString& id : ids)
        exec(q("INSERT INTO Customers (cID, cCredit) VALUES (:pID, 0)"), {{q("pID"), ParameterType::Text, id}});
    for (const auto& [name, connection] : connections()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(valueOf(connection, q("SELECT group_concat(cID, ',') FROM (SELECT cID FROM Customers "
                                        "WHERE cID LIKE 'jür%' ORDER BY cID)")),
                  q("JÜRGEN,Jürgen2"));
        EXPECT_EQ(valueOf(connection, q("SELECT count(*) FROM Customers WHERE lower(cID) = lower('óscar')")), q("1"));
        EXPECT_EQ(valueOf(connection, q("SELECT count(*) FROM Customers a JOIN Customers b "
                                        "ON b.cID LIKE a.cID || '%' WHERE a.cID = 'ÓSCAR'")),
                  q("2"));
    }
    for (const QString& a : ids)
        for (const QString& b : ids) {
            const QString sql = q("SELECT '%1' LIKE '%2'").arg(a, b);
            EXPECT_EQ(valueOf(db->cnn, sql) == q("1"), StoredName::same(a, b))
                << sql.toStdString();
        }
}

} // namespace
} // namespace ov::test
