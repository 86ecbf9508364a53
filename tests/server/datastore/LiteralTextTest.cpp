// Ids with quotes and with the characters that patterns treat specially are
// matched exactly, by every statement that selects on a text.

#include "tests/server/datastore/StatementFixture.h"

#include "server/datastore/Recordset.h"

#include <functional>

namespace ov::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Seeds eight ids into five tables, so a selection that reads its argument as anything but plain
// text returns too many rows or none.
class LiteralText : public StatementFixture {
protected:
    void SetUp() override
    {
        // The base step goes first, because the inserts below write to the database it prepares.
        StatementFixture::SetUp();
        // Each tricky id next to ids that a pattern reading would also match.
        for (const char* id : {"o'neil", "o''neil", "50%", "50x", "50%x", "a_c", "abc", "a_cd"}) {
            const QString text = QString::fromLatin1(id);
            insert(u"Customers"_s, {{u"cID"_s, text}});
            // bOpen is -1 in each of these bills, which is the state the reset test starts from
            // and counts on.
            insert(u"Billing"_s, {{u"bCustomer"_s, text}, {u"bTime"_s, at(2024, 5, 1, 10, 0)},
                                  {u"bServiceType"_s, 1}, {u"bOpen"_s, -1}, {u"bIsBill"_s, -1}});
            insert(u"PrepaidCards"_s, {{u"pcID"_s, text}});
            insert(u"RecordsSynchronizationID"_s, {{u"rsID"_s, text}});
            insert(u"QLTBilling"_s, {{u"qltCustomer"_s, text}, {u"qltServiceType"_s, 1}});
        }
    }
};

TEST_F(LiteralText, EveryTextSelectionFindsOnlyItsOwnId)
{
    using Reader = std::function<RecordsetPtr(OVdb&, const QString&)>;
    // The lambdas give members of one signature a common type, so a new reader needs only another
    // line here.
    const std::pair<const char*, Reader> readers[] = {
        {"customer", [](OVdb& db, const QString& id) { return db.customer(id); }},
        {"CustomerBalance", [](OVdb& db, const QString& id) { return db.CustomerBalance(id); }},
        {"CustomerLastBill", [](OVdb& db, const QString& id) { return db.CustomerLastBill(id); }},
        {"Series", [](OVdb& db, const QString& id) { return db.Series(id); }},
        {"GetSynchronizationIDs", [](OVdb& db, const QString& id) { return db.GetSynchronizationIDs(id); }},
        {"QLTLastBill", [](OVdb& db, const QString& id) { return db.QLTLastBill(id); }},
    };
    for (const auto& [name, read] : readers) {
        // Read as patterns, 50% would also find 50x and 50%x, giving 3 rows, and a_c would also
        // find abc, giving 2.
        for (const char* id : {"o'neil", "50%", "a_c"}) {
            auto rows = read(*db, QString::fromLatin1(id));
            EXPECT_EQ(rows->recordCount(), 1) << name << " " << id;
        }
        // As a pattern, % would match the eight seeded ids.
        EXPECT_EQ(read(*db, u"%"_s)->recordCount(), 0) << name;
        // Three underscores would match the four ids of three characters: 50%, 50x, a_c and abc.
        EXPECT_EQ(read(*db, u"___"_s)->recordCount(), 0) << name;
    }
}

TEST_F(LiteralText, HistoryResetClosesOnlyTheBillsOfItsId)
{
    for (const char* id : {"o'neil", "50%", "a_c"})
        EXPECT_TRUE(db->ResetBillingHistory(QString::fromLatin1(id)));
    // Eight open bills less the three reset leave five. The inner ORDER BY fixes the order of the
    // joined text, and o''neil is the seeded id that really holds two apostrophes.
    EXPECT_EQ(scalar(u"SELECT group_concat(bCustomer, ' ') FROM (SELECT bCustomer FROM Billing WHERE bOpen = -1"
                     " ORDER BY bID)"_s),
              Variant(u"o''neil 50x 50%x abc a_cd"_s));
}

} // namespace
} // namespace ov::test
