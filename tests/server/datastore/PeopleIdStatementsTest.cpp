// Ids that people type (customers, employees, privileged users) are found
// whatever the case of any of their letters, not only of ASCII ones.

#include "tests/server/datastore/StatementFixture.h"

#include "server/datastore/Recordset.h"

#include <functional>
#include <optional>

namespace ov::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Ids as a cafe stores them: ASCII, Latin, Greek with its final sigma,
// Cyrillic, a sharp s, a Kelvin sign (which folds into an ASCII "k").
const QStringList StoredIds = {u"guest"_s,   u"kai"_s,     u"Jürgen"_s, u"Émile"_s,   u"Σίσυφος"_s,
                               u"Дмитрий"_s, u"Straße"_s,  u"\u212Aelvin"_s, u"ÅSA"_s};

// What people type.
const QStringList TypedIds = {
    u"guest"_s,  u"GUEST"_s,   u"JÜRGEN"_s,  u"jürgen"_s,  u"JURGEN"_s,  u"ÉMILE"_s,   u"émile"_s,
    u"EMILE"_s,  u"ΣΊΣΥΦΟΣ"_s, u"σίσυφοσ"_s, u"ДМИТРИЙ"_s, u"дмитрий"_s, u"STRASSE"_s, u"STRA\u1E9EE"_s,
    u"straße"_s, u"kelvin"_s,  u"KELVIN"_s,  u"\u212AAI"_s, u"åsa"_s,    u"nobody"_s,  u"Jürgen "_s,
    u""_s,
};

struct PeopleReader {
    const char* table;
    const char* column;
    std::function<RecordsetPtr(OVdb&, const QString&)> read;
};

const PeopleReader Readers[] = {
    {"Customers", "cID", [](OVdb& db, const QString& id) { return db.customer(id); }},
    {"Employees", "empID", [](OVdb& db, const QString& id) { return db.Employee(id); }},
    {"PrivilegedUsers", "empID", [](OVdb& db, const QString& id) { return db.PrivilegedUser(id); }},
};

class PeopleIdStatements : public StatementFixture {
protected:
    void addPeople(const PeopleReader& reader)
    {
        for (const QString& id : StoredIds)
            insert(QString::fromLatin1(reader.table), {{QString::fromLatin1(reader.column), Variant(id)}});
    }

    // The slow way: every id of the table, case-folded, in store order.
    std::optional<QString> scanFor(const PeopleReader& reader, const QString& typed)
    {
        const RecordsetPtr rows = read(u"SELECT %1 FROM %2 ORDER BY rowid"_s.arg(QString::fromLatin1(reader.column),
                                                                                 QString::fromLatin1(reader.table)));
        for (; !rows->eof(); rows->moveNext()) {
            const QString stored = textOf(rows->value(0));
            if (stored.toCaseFolded() == typed.toCaseFolded())
                return stored;
        }
        return std::nullopt;
    }

    std::optional<QString> found(const PeopleReader& reader, const QString& typed)
    {
        const RecordsetPtr rows = reader.read(*db, typed);
        EXPECT_TRUE(rows->isOpen());
        if (rows->eof())
            return std::nullopt;
        EXPECT_EQ(rows->recordCount(), 1);
        return textOf(rows->value(QString::fromLatin1(reader.column)));
    }
};

TEST_F(PeopleIdStatements, EveryReaderFindsTheRowThatAScanOfFoldedIdsFinds)
{
    for (const PeopleReader& reader : Readers) {
        addPeople(reader);
        for (const QString& typed : TypedIds)
            EXPECT_EQ(found(reader, typed), scanFor(reader, typed)) << reader.table << ": " << typed.toStdString();
        // What the scan should give, spelled out for the cases that matter most.
        EXPECT_EQ(found(reader, u"JÜRGEN"_s), u"Jürgen"_s) << reader.table;
        EXPECT_EQ(found(reader, u"ΣΊΣΥΦΟΣ"_s), u"Σίσυφος"_s) << reader.table;
        EXPECT_EQ(found(reader, u"ДМИТРИЙ"_s), u"Дмитрий"_s) << reader.table;
        EXPECT_EQ(found(reader, u"GUEST"_s), u"guest"_s) << reader.table;
        EXPECT_EQ(found(reader, u"KELVIN"_s), u"\u212Aelvin"_s) << reader.table;
        EXPECT_EQ(found(reader, u"STRASSE"_s), std::nullopt) << reader.table << ": one letter is not two";
        EXPECT_EQ(found(reader, u"JURGEN"_s), std::nullopt) << reader.table << ": accents count";
    }
}

// Ids with many spellings of their first letters (Greek and Cyrillic ones, a
// run of k's and s's, which the Kelvin sign and the long s fold into) are
// looked up by the first letters' spellings only; they are still found as the
// scan finds them, the first in store order where two fold alike, and an id
// beginning as a stored one but going on otherwise is not taken for it.
TEST_F(PeopleIdStatements, IdsWithManySpellingsAreFoundAsAScanFindsThem)
{
    const QStringList stored = {u"ΑΒΓΔΕΖΗΘΙΚΛ"_s, u"αβγδεζηθικλμ"_s,  u"Kassandrasss"_s, u"kassandra"_s,
                                u"ſkſk\u212Aſ"_s,  u"Ярослав Мудрый"_s, u"ÅSA"_s,         u"åSA"_s,
                                u"Ökonomie-Öl-Ära"_s};
    const QStringList typed = {u"αβγδεζηθικλ"_s,  u"ΑΒΓΔΕΖΗΘΙΚΛΜ"_s,  u"αβγδεζηθικ"_s,   u"ΑΒΓΔΕΖΗΘΙΚΛΜΝ"_s,
                               u"KASSANDRASSS"_s, u"kassandrasss"_s,  u"\u212Aassandra"_s, u"kassandras"_s,
                               u"SKSKKS"_s,       u"skskks"_s,        u"ЯРОСЛАВ МУДРЫЙ"_s, u"ярослав мудрый!"_s,
                               u"\u212Bsa"_s,     u"ÖKONOMIE-ÖL-ÄRA"_s, u"ökonomie-öl-är"_s};
    for (const PeopleReader& reader : Readers) {
        for (const QString& id : stored)
            insert(QString::fromLatin1(reader.table), {{QString::fromLatin1(reader.column), Variant(id)}});
        for (const QString& id : typed)
            EXPECT_EQ(found(reader, id), scanFor(reader, id)) << reader.table << ": " << id.toStdString();
        EXPECT_EQ(found(reader, u"\u212Bsa"_s), u"ÅSA"_s) << reader.table << ": the first in store order";
        EXPECT_EQ(found(reader, u"skskks"_s), u"ſkſk\u212Aſ"_s) << reader.table;
        EXPECT_EQ(found(reader, u"ΑΒΓΔΕΖΗΘΙΚΛΜΝ"_s), std::nullopt) << reader.table;
    }
}

// The row found so is the row itself: a change through the recordset lands on it.
TEST_F(PeopleIdStatements, TheRowFoundBeyondASCIICanBeChanged)
{
    insert(u"Employees"_s, {{u"empID"_s, Variant(u"Jürgen"_s)}, {u"Password"_s, Variant(u"old"_s)}});
    const RecordsetPtr row = db->Employee(u"JÜRGEN"_s);
    ASSERT_FALSE(row->eof());
    ASSERT_TRUE(row->setValue(u"Password"_s, Variant(u"new"_s)));
    ASSERT_TRUE(row->update()) << row->lastError().toString().toStdString();
    EXPECT_EQ(textOf(scalar(u"SELECT Password FROM Employees WHERE empID = 'Jürgen'"_s)), u"new"_s);
}

// Every write to a customer's row by id reaches the row whatever the case of
// the id's letters, as its reader found it.
TEST_F(PeopleIdStatements, CustomerWritesReachTheRowWhateverTheCaseOfItsLetters)
{
    insert(u"Customers"_s, {{u"cID"_s, Variant(u"Jürgen"_s)}, {u"cPassword"_s, Variant(u"pw"_s)}});
    insert(u"Customers"_s, {{u"cID"_s, Variant(u"Émile"_s)}});
    const QString jurgen = u"JÜRGEN"_s;
    EXPECT_EQ(db->addToCustomerTotals(jurgen, 1.5, 2.25, 3, 0), 1);
    db->UpdateCustomerTotals(jurgen, money(0.5), money(0.75));
    EXPECT_EQ(db->setCustomerPassword(jurgen, u"new"_s), 1);
    EXPECT_EQ(db->activateLoyaltyPoints(jurgen, at(2024, 5, 1)), 1);
    db->ActivateAccount(jurgen, at(2024, 5, 2));
    EXPECT_EQ(textOf(scalar(u"SELECT cTotalAmount || '|' || cTotalPayment || '|' || cPassword || '|' || cPointsActivated"
                     " || '|' || cActivated FROM Customers WHERE cID = 'Jürgen'"_s)),
              u"20000|30000|new|-1|-1"_s);
    EXPECT_EQ(textOf(scalar(u"SELECT COUNT(*) FROM Customers"_s)), u"2"_s) << "no row added";
    EXPECT_EQ(db->resetCustomerTotals(u"émile"_s), 1);
    EXPECT_EQ(db->resetCustomerTotals(u"EMILE"_s), 0) << "accents count";
}

// A new ticket's id must not be one a customer has in other letter case: the
// key refuses ASCII case, and the write refuses the case of other letters.
TicketCustomerRow ticket(const QString& id)
{
    TicketCustomerRow row;
    row.id = id;
    row.password = u"pw"_s;
    return row;
}

TEST_F(PeopleIdStatements, ATicketIsRefusedAnIdThatACustomerHasInOtherLetterCase)
{
    insert(u"Customers"_s, {{u"cID"_s, Variant(u"Jürgen"_s)}});
    for (const QString& taken : {u"JÜRGEN"_s, u"jürgen"_s, u"JüRGEN"_s}) {
        const Expected<int> added = db->addTicketCustomer(ticket(taken));
        EXPECT_FALSE(added) << taken.toStdString();
    }
    EXPECT_EQ(db->addTicketCustomer(ticket(u"JÜRGEN2"_s)), 1);
    EXPECT_EQ(textOf(scalar(u"SELECT group_concat(cID, ',') FROM (SELECT cID FROM Customers ORDER BY rowid)"_s)),
              u"Jürgen,JÜRGEN2"_s);
}

} // namespace
} // namespace ov::test
