// Catalogue readers whose callers rely on which rows come and in what order.
#include "tests/support/StoreFixture.h"

#include "server/datastore/Recordset.h"

namespace ov::test {
namespace {

using CatalogueStatementsTest = StoreFixture;

// Collects one column from the current row to the end and leaves the recordset there, so a second
// call on the same recordset finds nothing. An empty recordset gives an empty list.
QStringList column(const RecordsetPtr& rs, const char* name)
{
    QStringList out;
    for (; !OVdb::EmptyRecordset(rs) && !rs->eof(); rs->moveNext())
        out << textOf(rs->value(q(name)));
    return out;
}

TEST_F(CatalogueStatementsTest, EveryDefaultWorkstationGroupComesInStoredOrder)
{
    // zeta is inserted before alpha, so sorting by name would fail the check.
    exec(q("INSERT INTO WorkstationGroups (wgID, wgDefault) VALUES ('zeta', -1), ('plain', 0), ('alpha', -1)"));
    EXPECT_EQ(column(db->DefaultWorkstationGroup(), "wgID"), (QStringList{q("zeta"), q("alpha")}));
}

TEST_F(CatalogueStatementsTest, APrintersPrintingServicesComeInIdOrder)
{
    // P2 is stored before P1, so stored order and id order differ. S0 uses the same printer but
    // has another type, and 'LASER' must match 'laser'.
    exec(q("INSERT INTO Services (sID, sType, sDevice) VALUES"
           " ('P2', 2, 'laser'), ('P1', 2, 'LASER'), ('S0', 1, 'laser'), ('P0', 2, 'inkjet')"));
    EXPECT_EQ(column(db->ServicePrinting(q("laser")), "sID"), (QStringList{q("P1"), q("P2")}));
    EXPECT_TRUE(OVdb::EmptyRecordset(db->ServicePrinting(q("plotter"))));
}

TEST_F(CatalogueStatementsTest, ActiveCharsetIsEmptyWithoutALanguageOrACharset)
{
    exec(q("INSERT INTO Lng (lID, lWebCharset) VALUES ('English', 'windows-1252'), ('Greek', NULL)"));
    struct Case { const char* language; const char* charset; };
    // Greek has a row whose charset is NULL, while Klingon has no row at all; both must come back
    // as empty text, and the language is matched without regard to case.
    const Case cases[] = {{"English", "windows-1252"}, {"english", "windows-1252"}, {"Greek", ""}, {"Klingon", ""}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(db->ActiveCharset(q(c.language)), q(c.charset)) << c.language;
}

TEST_F(CatalogueStatementsTest, AddedApplicationsAreClosedAtCleanUpAndAddedOnce)
{
    exec(q("INSERT INTO Applications (aID, aIgnoreClose) VALUES ('explorer.exe', -1)"));
    db->AddApplication(q("game.exe"), q("A game"));
    // Differs from the first name in case alone, so the key has to compare without regard to case.
    // The count of 2 and the description "A game" show that the second call neither added nor
    // overwrote a row.
    db->AddApplication(q("GAME.EXE"), q("again")); // refused by the key, silently
    auto app = db->Applications();
    ASSERT_EQ(app->recordCount(), 2);
    app->moveLast();
    EXPECT_EQ(app->value(q("aDescription")), Variant(q("A game")));
    EXPECT_EQ(app->value(q("aIgnoreClose")), Variant(false));

    auto cleanUp = db->CleanUpList();
    EXPECT_TRUE(cleanUp->isReadOnly());
    EXPECT_EQ(cleanUp->fieldCount(), 1);
    // explorer.exe is stored with aIgnoreClose set, so it is left out of the list of programs to
    // close.
    EXPECT_EQ(column(cleanUp, "aID"), QStringList{q("game.exe")});
}

TEST_F(CatalogueStatementsTest, ProfileSettingsLeaveOutDriveHidingOnly)
{
    // HideDrives is left out in either spelling, but the row without a group must stay. A bare
    // inequality would lose it, since comparing NULL with anything is not true in SQL.
    exec(q("INSERT INTO SecurityProfileDetails (spdProfile, spdGroup, spdPolicyKey) VALUES"
           " ('kids', 'Explorer', 'a'), ('kids', 'HideDrives', 'b'), ('kids', 'hidedrives', 'c'),"
           " ('kids', NULL, 'd'), ('adults', 'Explorer', 'e'), ('kids', 'System', 'f')"));
    EXPECT_EQ(column(db->SecurityProfileDetails(q("kids")), "spdPolicyKey"), (QStringList{q("a"), q("d"), q("f")}));
    // The reader without a profile filters nothing: all six rows come, drive hiding and the other
    // profile included.
    EXPECT_EQ(db->SPDetails()->recordCount(), 6);
}

TEST_F(CatalogueStatementsTest, AGroupsSettingsPerWorkstationGroupComeForThatPairOnly)
{
    exec(q("INSERT INTO cgwgHappyHours (cgwghhCustomerGroup, cgwghhWorkstationGroup, cgwghhWeekday, cgwghhFrom, cgwghhPrice)"
           " VALUES ('members', 'hall', 1, 10, 'cheap'), ('members', 'hall', 1, 10, 'cheaper'),"
           " ('members', 'vip', 1, 10, 'other'), ('guests', 'hall', 1, 10, 'other')"));
    // The result is a Variant that holds the recordset as an object, so it has to be unwrapped
    // before its rows can be read.
    const Variant hours = db->cgwgHappyHours(q("members"), q("hall"));
    ASSERT_TRUE(hours.isObject());
    auto rs = std::dynamic_pointer_cast<Recordset>(hours.asObject());
    // A later row for the same hour is met last, so it is the one the week keeps.
    EXPECT_EQ(column(rs, "cgwghhPrice"), (QStringList{q("cheap"), q("cheaper")}));

    exec(q("INSERT INTO cgwg (cgwgCustomerGroup, cgwgWorkstationGroup) VALUES ('members', 'vip'), ('members', 'hall'),"
           " ('guests', 'hall')"));
    // vip was inserted before hall, so this expects stored order, not order by name.
    EXPECT_EQ(column(db->CustomerGroupWorkstationGroups(q("members")), "cgwgWorkstationGroup"),
              (QStringList{q("vip"), q("hall")}));
    EXPECT_EQ(db->CustomerGroupWorkstationGroup(q("members"), q("hall"))->recordCount(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<Recordset>(db->AllCustomerWorkstationGroups().asObject())->recordCount(), 3);
}

TEST_F(CatalogueStatementsTest, LanguageReadersSelectTheirLanguage)
{
    // English is stored first but Greek is the active one, which separates readers that go by the
    // active flag from those that do not.
    exec(q("INSERT INTO Lng (lID, lIsActive) VALUES ('English', 0), ('Greek', -1)"));
    exec(q("INSERT INTO LngMessages (lmLngId, lmMsgId, lmMessage) VALUES ('English', 1, 'one'), ('Greek', 1, 'ena'),"
           " ('Greek', 2, 'dyo')"));
    EXPECT_EQ(column(db->LanguageMessages(q("greek")), "lmMessage"), (QStringList{q("ena"), q("dyo")}));
    EXPECT_EQ(column(db->lngMessages(q("English")), "lmMessage"), QStringList{q("one")});
    // Gives the English text although Greek is active, so this reader does not follow the active
    // flag.
    EXPECT_EQ(column(db->Messages(), "lmMessage"), QStringList{q("one")});
    // The argument names no stored language, yet the messages of the active one come back: it has
    // no influence on the result.
    EXPECT_EQ(column(db->ActiveLngMessages(q("ignored")), "lmMessage"), (QStringList{q("ena"), q("dyo")}));
    EXPECT_EQ(db->Fonts(Variant(q("Greek")))->recordCount(), 1);
    EXPECT_EQ(db->VirtualWorkstations()->recordCount(), 0);
}

} // namespace
} // namespace ov::test
