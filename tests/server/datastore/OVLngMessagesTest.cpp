/*
 * Exercises the cache of message texts that is loaded from the LngMessages table. Rows go in
 * through SQL, a populate call copies them into memory, and lookups then answer from that copy
 * until the next load. The cache holds two independent sets: a main one keyed by language and
 * number together, and one for a single language keyed by number alone. Both keep the first text
 * of a key and skip rows without text, and both are read directly and through the late-bound
 * interface.
 */
#include "tests/support/StoreFixture.h"

#include "server/datastore/OVLngMessages.h"

namespace ov::test {
namespace {

class OVLngMessagesTest : public StoreFixture {
protected:
    // The message is a Variant rather than a string so that a row without text can be stored.
    void addRow(const char* language, std::int32_t number, const Variant& message)
    {
        exec(q("INSERT INTO LngMessages (lmLngId, lmMsgId, lmMessage) VALUES (:l, :n, :m)"),
             {{q("l"), ParameterType::Text, q(language)},
              {q("n"), ParameterType::Long, number},
              {q("m"), ParameterType::Text, message}});
    }
};

TEST_F(OVLngMessagesTest, TheMainSetKeepsTheFirstTextOfEveryKey)
{
    addRow("English", 1008, q("Hello"));
    addRow("English", 1008, q("Second")); // same language and number
    addRow("X1", 23, q("first run-together"));
    addRow("X", 123, q("second run-together")); // KX123 as well
    addRow("English", 7, Variant::null());     // no text: does not take the key
    addRow("English", 7, q("seven"));
    OVLngMessages cache(db);
    cache.PopulateFromDatabase();

    struct Case { const char* key; const char* text; };
    // Lookup ignores case and puts the leading K on by itself, so KEnglish1008 is searched with
    // two and finds nothing. A missing key gives an empty text.
    const Case cases[] = {
        {"English1008", "Hello"}, {"eNGLISH1008", "Hello"}, {"X123", "first run-together"},
        {"English7", "seven"}, {"English9", ""}, {"KEnglish1008", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cache.Item(q(c.key)), q(c.text)) << c.key;
    // Six rows leave three entries: the repeats of English1008 and X123 are dropped, and the row
    // without text is skipped.
    EXPECT_EQ(cache.Count(), 3);
    // Enumeration follows the order in which keys were first taken, so seven comes last.
    EXPECT_EQ(cache.NewEnum(), (std::vector<QString>{q("Hello"), q("first run-together"), q("seven")}));
}

TEST_F(OVLngMessagesTest, ReloadingReplacesTheSetEvenWhenTheReadFails)
{
    addRow("English", 1, q("old"));
    OVLngMessages cache(db);
    cache.PopulateFromDatabase();
    exec(q("DELETE FROM LngMessages"));
    addRow("Greek", 1, q("new"));
    cache.PopulateFromDatabase();
    EXPECT_EQ(cache.Item(q("English1")), QString());
    EXPECT_EQ(cache.Item(q("Greek1")), q("new"));

    // The row for Greek is still in the table, but with the connection closed it cannot be read.
    // The earlier set must be gone all the same, so no outdated texts are served.
    db->cnn->close();
    cache.PopulateFromDatabase();
    EXPECT_EQ(cache.Count(), 0);
}

TEST_F(OVLngMessagesTest, AddAndRemoveWorkOnKeysWithoutTheirLeadingK)
{
    OVLngMessages cache(db);
    cache.Add(q("English1"), q("one"));
    cache.Add(q("ENGLISH1"), q("other")); // held already: nothing changes
    EXPECT_EQ(cache.Item(q("english1")), q("one"));
    cache.Remove(q("Nothing")); // not held: no change, no error
    EXPECT_EQ(cache.Count(), 1);
    cache.Remove(q("English1"));
    EXPECT_EQ(cache.Count(), 0);

    // Late-bound: Item is an ordinary property, and a missing key is no error.
    cache.Add(q("English2"), q("two"));
    EXPECT_EQ(cache.get(q("Item"), {Variant(q("English2"))}).value(), Variant(q("two")));
    // An empty name asks for the default member, which this cache does not have, unlike the
    // collection behind AllMessages.
    EXPECT_FALSE(cache.get(QString(), {Variant(q("English2"))}).ok());
    EXPECT_TRUE(cache.call(q("Remove"), {Variant(q("Missing"))}).ok());
    EXPECT_EQ(cache.get(q("Item"), {Variant(q("Missing"))}).value(), Variant(QString()));
    // Only English2 is left; neither looking up nor removing a missing key creates an entry.
    EXPECT_EQ(cache.get(q("Count")).value(), Variant(std::int32_t{1}));
}

TEST_F(OVLngMessagesTest, OneLanguagesSetIsNothingUntilLoadedThenKeyedByNumber)
{
    addRow("Greek", 1008, q("ena"));
    addRow("Greek", 1008, q("dyo"));
    addRow("Greek", 5, Variant::null());
    addRow("English", 1009, q("other language"));
    OVLngMessages cache(db);
    EXPECT_EQ(cache.AllMessages(), nullptr);
    // Late-bound callers see the absent set as a null value, not as an error.
    EXPECT_TRUE(cache.get(q("AllMessages")).value().isNull());

    cache.PopulateAllMessagesFromDatabase(q("Klingon"));
    ASSERT_NE(cache.AllMessages(), nullptr); // no longer nothing, but empty
    EXPECT_EQ(cache.AllMessages()->Count(), 0);

    // The language is matched without regard to case: greek loads the rows stored as Greek.
    cache.PopulateAllMessagesFromDatabase(q("greek"));
    const TextCollectionPtr all = cache.AllMessages();
    // Of the four rows, the second 1008, the one without text and the one in English are left out.
    EXPECT_EQ(all->Count(), 1);
    // Here the caller writes the K itself, in either case, whereas Item of the main set adds it.
    EXPECT_EQ(all->text(q("k1008")), q("ena"));
    EXPECT_EQ(all->text(q("K1009")), QString());
    EXPECT_EQ(cache.Count(), 0); // the main set is not touched

    // Pages read it by key, by position and by enumeration.
    const DispatchResult collection = cache.get(q("AllMessages"));
    ASSERT_TRUE(collection.value().isObject());
    const DispatchPtr set = collection.value().asObject();
    EXPECT_EQ(set->get(QString(), {Variant(q("K1008"))}).value(), Variant(q("ena")));
    // Positions count from 1.
    EXPECT_EQ(set->get(q("Item"), {Variant(std::int32_t{1})}).value(), Variant(q("ena")));
    EXPECT_EQ(set->call(q("_NewEnum")).value().asArray().size(), 1);
}

} // namespace
} // namespace ov::test
