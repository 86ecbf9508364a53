// Every statement method of the operations, catalogue and language families,
// called by name as the pages and the hub call them.
#include "tests/support/StoreFixture.h"

#include "server/datastore/Recordset.h"

namespace ov::test {
namespace {

// What a call through db->call must leave in its result. The first two tests walk the table and
// branch on this value. Reader and ReaderInVariant get the same checks, because a dispatched
// result arrives as a Variant either way.
enum class Shape {
    Reader,          // an updatable recordset
    ReaderInVariant, // the same, handed back inside a Variant
    Writer,          // nothing
    Text,            // one text value
    DirectReader,    // a read-only recordset run straight on the connection
};

// One call to make: the name to dispatch, its arguments by position, and the shape that decides
// which checks apply to the answer.
struct Statement {
    const char* name;
    Arguments args;
    Shape shape;
};

// The table is static and filled on the first call, so both tests that walk it see the same
// entries in the same order. A new statement needs one entry here to be covered by both.
const std::vector<Statement>& statements()
{
    // The text stands in for every text key and the number for every Long parameter. They can't be
    // swapped freely: ActiveShift, for one, refuses text that is no number, as a later test shows.
    const Variant id(q("x"));
    const Variant one(std::int32_t{1});
    static const std::vector<Statement> all = {
        {"CloseAllOpenShifts", {}, Shape::Writer},
        {"Shifts", {}, Shape::Reader},
        {"Employee", {id}, Shape::Reader},
        {"Employees", {}, Shape::Reader},
        {"getOption", {id}, Shape::Reader},
        {"Usage", {one, id}, Shape::Reader},
        {"ActiveShift", {one}, Shape::Reader},
        {"PrivilegedUser", {id}, Shape::Reader},
        {"AddNewServerSession", {one, id}, Shape::Writer},
        {"CloseServerSession", {}, Shape::Writer},
        {"ActiveSession", {one}, Shape::Reader},
        {"CloseAllOpenSessions", {}, Shape::Writer},
        {"getFieldSetting", {id}, Shape::Reader},
        {"wsUsage", {}, Shape::Reader},
        {"htmlPages", {}, Shape::Reader},
        {"htmlPage", {id}, Shape::Reader},

        {"CustomerGroups", {}, Shape::Reader},
        {"cgwg", {}, Shape::Reader},
        {"cgDisallowedApplications", {}, Shape::Reader},
        {"cgDisallowedUrls", {}, Shape::Reader},
        {"cgHappyHours", {}, Shape::Reader},
        {"cgwgDisallowedApplications", {id, id}, Shape::Reader},
        {"cgwgDisallowedUrls", {id, id}, Shape::Reader},
        {"Applications", {}, Shape::Reader},
        {"WorkstationGroup", {id}, Shape::Reader},
        {"WorkstationGroups", {}, Shape::Reader},
        {"AddApplication", {id, id}, Shape::Writer},
        {"lngMessages", {id}, Shape::Reader},
        {"CleanUpList", {}, Shape::DirectReader},
        {"Messages", {}, Shape::Reader},
        {"Workstations", {}, Shape::Reader},
        {"VirtualWorkstations", {}, Shape::Reader},
        {"Fonts", {id}, Shape::Reader},
        {"Language", {id}, Shape::Reader},
        {"Languages", {}, Shape::Reader},
        {"LMessages", {}, Shape::Reader},
        {"PriceLists", {}, Shape::Reader},
        {"PriceList", {id}, Shape::Reader},
        {"PLDetails", {}, Shape::Reader},
        {"PriceListDetails", {id}, Shape::Reader},
        {"CustomerGroupWorkstationGroups", {id}, Shape::Reader},
        {"AllCustomerWorkstationGroups", {}, Shape::ReaderInVariant},
        {"CustomerGroupWorkstationGroup", {id, id}, Shape::Reader},
        {"cgwgHappyHours", {id, id}, Shape::ReaderInVariant},
        {"Workstation", {id}, Shape::Reader},
        {"DefaultWorkstationGroup", {}, Shape::Reader},
        {"SecurityProfiles", {}, Shape::Reader},
        {"SecurityProfile", {id}, Shape::Reader},
        {"SPDetails", {}, Shape::Reader},
        {"SecurityProfileDetails", {id}, Shape::Reader},
        {"AdvertisementProfiles", {}, Shape::Reader},
        {"AdProfile", {id}, Shape::Reader},
        {"AdvertisementProfileDetails", {}, Shape::Reader},
        {"AdvertisementProfile", {id}, Shape::Reader},
        {"CustomerGroup", {id}, Shape::Reader},
        {"ActiveLngMessages", {id}, Shape::Reader},
        {"ActiveCharset", {id}, Shape::Text},
        {"GetLngMessages", {}, Shape::Reader},
        {"Service", {id}, Shape::Reader},
        {"Services", {}, Shape::Reader},
        {"ServicePrinting", {id}, Shape::Reader},
        {"Printers", {}, Shape::Reader},
        {"LanguageMessages", {id}, Shape::Reader},
    };
    return all;
}

// Gives null both for a value that is no object and for an object of another class, since the
// pointer cast fails quietly. A single ASSERT_TRUE on the result therefore covers both cases. For
// Writer and Text entries null is expected and the pointer is never used.
RecordsetPtr recordsetIn(const Variant& value)
{
    return value.isObject() ? std::dynamic_pointer_cast<Recordset>(value.asObject()) : nullptr;
}

using StatementCatalogueTest = StoreFixture;

TEST_F(StatementCatalogueTest, EveryStatementRunsOnAFreshDatabaseAndAnswersInItsShape)
{
    // Taken once before the loop. The spelling is checked against this list on its own, so the
    // test doesn't depend on how strictly call() itself matches names.
    const QStringList registered = db->memberNames();
    for (const Statement& s : statements()) {
        // Puts the statement's name into each failure message of this round. An EXPECT lets the
        // walk go on, while a failed ASSERT ends the test and leaves the entries after it untried.
        SCOPED_TRACE(s.name);
        // Registered under the exact spelling the pages use.
        EXPECT_TRUE(registered.contains(q(s.name), Qt::CaseSensitive));
        // All entries run on one database in table order, so whatever a writer stores is there for
        // the entries after it. The checks therefore look at the kind of answer and not at row
        // counts.
        const DispatchResult result = db->call(q(s.name), s.args);
        ASSERT_TRUE(result.ok()) << result.error().description.toStdString();
        const RecordsetPtr rs = recordsetIn(result.value());
        switch (s.shape) {
        case Shape::Reader:
        case Shape::ReaderInVariant:
            ASSERT_TRUE(rs);
            // A recordset object can come back without being open, so a non-null pointer alone
            // doesn't prove that the SQL ran. The recordset's own error text goes into the
            // message.
            EXPECT_TRUE(rs->isOpen()) << rs->lastError().toString().toStdString();
            // This is what separates the readers from DirectReader: callers may edit rows through
            // the former, so a reader that turned read-only has to fail here.
            EXPECT_FALSE(rs->isReadOnly());
            break;
        case Shape::DirectReader:
            ASSERT_TRUE(rs);
            EXPECT_TRUE(rs->isOpen()) << rs->lastError().toString().toStdString();
            EXPECT_TRUE(rs->isReadOnly());
            break;
        case Shape::Writer:
            // A writer has no answer, and that must show as an Empty Variant, not as a recordset
            // or a number of rows.
            EXPECT_TRUE(result.value().isEmpty());
            break;
        case Shape::Text:
            EXPECT_EQ(result.value().type(), Variant::Type::String);
            break;
        }
    }
}

// Losing the connection must not surface as a dispatch error. Writers are only required to return
// normally, while readers and the text statement must still hand back something their callers can
// use.
TEST_F(StatementCatalogueTest, OnAClosedConnectionNothingFailsAndReadersReadAsEmpty)
{
    db->cnn->close();
    for (const Statement& s : statements()) {
        SCOPED_TRACE(s.name);
        const DispatchResult result = db->call(q(s.name), s.args);
        ASSERT_TRUE(result.ok()) << result.error().description.toStdString();
        if (s.shape == Shape::Reader || s.shape == Shape::ReaderInVariant || s.shape == Shape::DirectReader) {
            const RecordsetPtr rs = recordsetIn(result.value());
            // Even without a connection a reader returns a real object, never null, so a caller
            // can ask it questions without testing the pointer first.
            ASSERT_TRUE(rs);
            EXPECT_FALSE(rs->isOpen());
            // EmptyRecordset has to count a closed recordset as empty, which lets callers use one
            // test for both "no rows" and "no connection".
            EXPECT_TRUE(OVdb::EmptyRecordset(rs));
        }
        if (s.shape == Shape::Text)
            EXPECT_EQ(result.value(), Variant(QString()));
    }
}

TEST_F(StatementCatalogueTest, ALongArgumentThatIsNoNumberIsATypeMismatchForTheCaller)
{
    // The table passes a number to this same statement and succeeds, so the failure here comes
    // from the text alone. The error is carried in the result, where the caller can read its code.
    const DispatchResult result = db->call(q("ActiveShift"), {Variant(q("not a shift"))});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, DispatchErrors::TypeMismatch);
    // A number given as text is a number, as the automation coercion reads it.
    EXPECT_TRUE(db->call(q("ActiveShift"), {Variant(q("3"))}).ok());
}

// Keys that would match other rows if '%' or '_' were wildcards, or that break
// out of a quoted literal.
TEST_F(StatementCatalogueTest, TextArgumentsAreTakenLiterally)
{
    // One key holds all three troublesome characters: a percent sign, an apostrophe and an
    // underscore.
    const QString key = q("50% o'neil_x");
    // Each decoy catches one kind of loose match. With '%' as a wildcard the key would match the
    // first, with '_' as a wildcard the second. The third extends the key and the fourth is only
    // its beginning, so they catch comparisons by prefix.
    const QStringList decoys = {q("50X o'neil_x"), q("50% o'neilYx"), q("50% o'neil_x and more"), q("50")};

    // One statement to call, the SQL that seeds its table, and where the key goes in and comes
    // back out.
    struct Case {
        const char* method;
        const char* insert; // :k is the row's key; null: the rows of the case before
        std::vector<int> keyArguments; // positions that take the key; others get 1
        int argumentCount;
        // The column read back to prove that the row found is the key's own. Where a statement
        // takes the key twice, both columns hold it and checking one is enough.
        const char* keyColumn;
    };
    // Order matters. Fonts and LanguageMessages have no insert and read the rows of the entry just
    // above them. CustomerGroupWorkstationGroups must come before CustomerGroupWorkstationGroup,
    // whose insert adds a second row for the same customer group and would raise the first one's
    // count to 2. ServicePrinting prefixes its sID so that it differs from the ids the Service
    // entry has already stored.
    const Case cases[] = {
        {"Employee", "INSERT INTO Employees (empID) VALUES (:k)", {0}, 1, "empID"},
        {"PrivilegedUser", "INSERT INTO PrivilegedUsers (empID) VALUES (:k)", {0}, 1, "empID"},
        {"getOption", "INSERT INTO Options (oOptionName, oOPtion) VALUES (:k, '1')", {0}, 1, "oOptionName"},
        {"getFieldSetting", "INSERT INTO WorkstationStatusFields (wsfName) VALUES (:k)", {0}, 1, "wsfName"},
        {"htmlPage", "INSERT INTO htmlPages (hpName) VALUES (:k)", {0}, 1, "hpName"},
        {"Usage", "INSERT INTO wsUsage (shiftID, wsName) VALUES (1, :k)", {1}, 2, "wsName"},
        {"CustomerGroup", "INSERT INTO CustomerGroups (cgID) VALUES (:k)", {0}, 1, "cgID"},
        {"WorkstationGroup", "INSERT INTO WorkstationGroups (wgID) VALUES (:k)", {0}, 1, "wgID"},
        {"Workstation", "INSERT INTO Workstations (wsName) VALUES (:k)", {0}, 1, "wsName"},
        {"PriceList", "INSERT INTO PriceLists (plId) VALUES (:k)", {0}, 1, "plId"},
        {"PriceListDetails", "INSERT INTO PriceListDetails (pldPriceID) VALUES (:k)", {0}, 1, "pldPriceID"},
        {"SecurityProfile", "INSERT INTO SecurityProfiles (spID) VALUES (:k)", {0}, 1, "spID"},
        {"SecurityProfileDetails", "INSERT INTO SecurityProfileDetails (spdProfile, spdGroup) VALUES (:k, 'g')", {0}, 1,
         "spdProfile"},
        {"AdProfile", "INSERT INTO AdvertisementProfiles (apID) VALUES (:k)", {0}, 1, "apID"},
        {"AdvertisementProfile", "INSERT INTO AdvertisementProfileDetails (apdProfile) VALUES (:k)", {0}, 1, "apdProfile"},
        {"Service", "INSERT INTO Services (sID, sType, sDevice) VALUES (:k, 0, 'dev')", {0}, 1, "sID"},
        {"ServicePrinting", "INSERT INTO Services (sID, sType, sDevice) VALUES ('print ' || :k, 2, :k)", {0}, 1,
         "sDevice"},
        {"Language", "INSERT INTO Lng (lID) VALUES (:k)", {0}, 1, "lID"},
        {"Fonts", nullptr, {0}, 1, "lID"},
        {"lngMessages", "INSERT INTO LngMessages (lmLngId, lmMsgId, lmMessage) VALUES (:k, 1, 'm')", {0}, 1, "lmLngId"},
        {"LanguageMessages", nullptr, {0}, 1, "lmLngId"},
        {"CustomerGroupWorkstationGroups", "INSERT INTO cgwg (cgwgCustomerGroup, cgwgWorkstationGroup) VALUES (:k, 'w')",
         {0}, 1, "cgwgCustomerGroup"},
        {"CustomerGroupWorkstationGroup", "INSERT INTO cgwg (cgwgCustomerGroup, cgwgWorkstationGroup) VALUES (:k, :k)",
         {0, 1}, 2, "cgwgWorkstationGroup"},
        {"cgwgHappyHours", "INSERT INTO cgwgHappyHours (cgwghhCustomerGroup, cgwghhWorkstationGroup) VALUES (:k, :k)",
         {0, 1}, 2, "cgwghhCustomerGroup"},
        {"cgwgDisallowedApplications",
         "INSERT INTO cgwgDisallowedApplications (cgwgdaCustomerGroup, cgwgdaWorkstationGroup) VALUES (:k, :k)", {0, 1},
         2, "cgwgdaWorkstationGroup"},
        {"cgwgDisallowedUrls",
         "INSERT INTO cgwgDisallowedUrls (cgwgduCustomerGroup, cgwgduWorkstationGroup) VALUES (:k, :k)", {0, 1}, 2,
         "cgwgduCustomerGroup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Seeds five rows, the key and its four decoys. The value is bound as a parameter, so its
        // apostrophe and wildcards reach the table unchanged.
        for (const QString& k : QStringList{key} + decoys)
            if (c.insert)
                exec(q(c.insert), {{q("k"), ParameterType::Text, k}});
        // Every argument starts as 1 and the key then overwrites the listed positions. Usage, with
        // two arguments and position 1, is called with {1, key}, which fits the shiftID of 1 in
        // its insert.
        Arguments args(static_cast<std::size_t>(c.argumentCount), Variant(std::int32_t{1}));
        for (int position : c.keyArguments)
            args[static_cast<std::size_t>(position)] = Variant(key);
        const DispatchResult result = db->call(q(c.method), args);
        ASSERT_TRUE(result.ok());
        const RecordsetPtr rs = recordsetIn(result.value());
        ASSERT_TRUE(rs && rs->isOpen());
        // Of the five rows only one may come back. More would mean a decoy matched, and none would
        // mean the key was altered on its way into the query.
        ASSERT_EQ(rs->recordCount(), 1);
        // The count alone would also accept a single decoy, so the row's key is compared as well.
        EXPECT_EQ(rs->value(q(c.keyColumn)), Variant(key));
    }

    // The single-value reader and the writer too.
    exec(q("UPDATE Lng SET lWebCharset = 'right' WHERE lID = :k"), {{q("k"), ParameterType::Text, key}});
    // Works on the Lng rows left by the Language entry of the loop: the key's row says 'right' and
    // the four decoys say 'wrong', so a loose match can show up in the answer.
    exec(q("UPDATE Lng SET lWebCharset = 'wrong' WHERE lID <> :k"), {{q("k"), ParameterType::Text, key}});
    EXPECT_EQ(db->ActiveCharset(key), q("right"));
    // The key serves as both id and description, so one row proves that both arguments were stored
    // literally. The check reads the table with its own bound query, not through another statement
    // of the catalogue.
    db->AddApplication(key, key);
    auto app = read(q("SELECT aDescription FROM Applications WHERE aID = :k"), {{q("k"), ParameterType::Text, key}});
    ASSERT_EQ(app->recordCount(), 1);
    EXPECT_EQ(app->value(0), Variant(key));
}

} // namespace
} // namespace ov::test
