/*
 * Tests a collection that finds its items by case-insensitive key or by position counted from 1,
 * where the type of the Variant index decides which of the two is meant. Lookups give a pointer
 * that is null when nothing matches, while add and remove report through their bool. Removing an
 * item moves later positions down, and keys must go on leading to their own items; the last test
 * checks this after each step against a plain list.
 */
#include "common/automation/KeyedCollection.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace ov {
namespace {

// Gives the values 10, 20 and 30 at positions 1 to 3, under keys of mixed case so that lookups can
// differ from them in spelling.
KeyedCollection<int> threeItems()
{
    KeyedCollection<int> c;
    c.add(QStringLiteral("PC1"), 10);
    c.add(QStringLiteral("pc2"), 20);
    c.add(QStringLiteral("Bar"), 30);
    return c;
}

TEST(KeyedCollection, KeysIgnoreCaseAndDuplicatesAreRefused)
{
    KeyedCollection<int> c = threeItems();
    // A refused add stores nothing: the count stays at 3 and PC1 is not overwritten.
    EXPECT_FALSE(c.add(QStringLiteral("pc1"), 99));
    EXPECT_EQ(c.count(), 3);
    // Guards the dereference on the next line, since a failed lookup gives null.
    ASSERT_NE(c.item(Variant("PC2")), nullptr);
    EXPECT_EQ(*c.item(Variant("PC2")), 20);
    // entries() counts from 0, so index 1 is the item at position 2.
    EXPECT_EQ(c.entries()[1].first, QStringLiteral("pc2")); // the key keeps its spelling
    EXPECT_EQ(c.item(Variant("nothing")), nullptr);
}

TEST(KeyedCollection, PositionsCountFromOneInInsertionOrder)
{
    KeyedCollection<int> c = threeItems();
    // An empty value stands for a lookup that must find nothing.
    struct Case { Variant index; std::optional<int> value; };
    // Numbers of different types serve as positions: the 16-bit 3 gives 30 and the double 2.0
    // gives 20. With three items, 0 and 4 lie just outside, and an Empty index finds nothing.
    const Case cases[] = {
        {Variant(1), 10}, {Variant(std::int16_t(3)), 30}, {Variant(2.0), 20},
        {Variant(0), std::nullopt}, {Variant(4), std::nullopt}, {Variant("1"), std::nullopt}, // text is a key
        {Variant(), std::nullopt},
    };
    for (const Case& k : cases) {
        const int* found = c.item(k.index);
        EXPECT_EQ(found ? std::optional<int>(*found) : std::nullopt, k.value) << textOf(k.index).toStdString();
    }
}

TEST(KeyedCollection, RemoveShiftsPositionsAndKeepsKeys)
{
    KeyedCollection<int> c = threeItems();
    EXPECT_TRUE(c.remove(Variant("PC1")));
    EXPECT_FALSE(c.remove(Variant("PC1")));
    // With PC1 gone, pc2 has moved to position 1 and Bar to position 2, so the removal by position
    // below takes out Bar.
    EXPECT_EQ(*c.item(Variant(1)), 20);
    EXPECT_EQ(*c.item(Variant("bar")), 30);
    EXPECT_TRUE(c.remove(Variant(2)));
    EXPECT_EQ(c.count(), 1);
    EXPECT_TRUE(c.add(QStringLiteral("Bar"), 31)); // the key is free again
}

TEST(KeyedCollection, ItemsWithoutKeyTakePositionsButNoKey)
{
    KeyedCollection<int> c;
    c.append(1);
    c.append(2); // several items without a key are fine
    EXPECT_TRUE(c.add(QStringLiteral("three"), 3));
    EXPECT_TRUE(c.add(QString(), 4)); // the empty text is an ordinary key
    EXPECT_FALSE(c.add(QString(), 5));
    EXPECT_EQ(c.count(), 4);
    EXPECT_EQ(*c.item(Variant("")), 4);
    EXPECT_TRUE(c.remove(Variant(1))); // positions shift, keys still lead to their items
    // The values are now 2, 3 and 4 at positions 1 to 3.
    EXPECT_EQ(*c.item(Variant(1)), 2);
    EXPECT_EQ(*c.item(Variant("THREE")), 3);
    EXPECT_EQ(*c.item(Variant("")), 4);
    EXPECT_TRUE(c.remove(Variant("")));
    EXPECT_EQ(c.count(), 2);
    // Value 2 is still held without a key, and a lookup by the empty key must not find it.
    EXPECT_EQ(c.item(Variant("")), nullptr);
}

// Adds, items without a key and removals by key and by position, each
// followed by every key and position held against a plain list searched
// from the start, as a collection whose index were built again would answer.
TEST(KeyedCollection, RemovalsLeaveEveryKeyAndPositionAsAFreshIndexWould)
{
    // key serves Add and RemoveKey, position only RemovePosition, where it counts from 1.
    struct Step {
        enum Kind { Add, Append, RemoveKey, RemovePosition } kind;
        QString key;
        int position = 0;
    };
    // Removals hit the front, the middle and the end, and freed keys are added again in another
    // case. After the first five steps the list is PC1, pc2, no key, Bar, Ωmega; removing pc1
    // moves the other four down by one.
    const Step steps[] = {
        {Step::Add, QStringLiteral("PC1")},       {Step::Add, QStringLiteral("pc2")},
        {Step::Append, {}},                       {Step::Add, QStringLiteral("Bar")},
        {Step::Add, QStringLiteral("\u03a9mega")},  {Step::RemoveKey, QStringLiteral("pc1")},
        {Step::Add, QString()},                   {Step::RemovePosition, {}, 2},
        {Step::Add, QStringLiteral("pc1")},       {Step::RemoveKey, QStringLiteral("BAR")},
        {Step::Append, {}},                       {Step::RemovePosition, {}, 5},
        {Step::RemoveKey, QString()},             {Step::RemovePosition, {}, 1},
        {Step::Add, QStringLiteral("PC2")},       {Step::RemoveKey, QStringLiteral("\u03c9MEGA")},
        {Step::RemovePosition, {}, 1},            {Step::Add, QStringLiteral("bar")},
    };
    KeyedCollection<int> c;
    std::vector<std::pair<std::optional<QString>, int>> list; // nullopt: no key
    // Gives the index in the list, counted from 0, or -1. Case folding lets Ωmega match ωMEGA, and
    // items without a key are passed over, so they are not taken for the empty key.
    const auto keyAt = [&](const QString& key) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].first && list[i].first->toCaseFolded() == key.toCaseFolded())
                return int(i);
        return -1;
    };
    // Rises with each step, removals included, so no two items share a value and a lookup that
    // lands on the wrong item shows.
    int next = 0;
    for (const Step& step : steps) {
        // Turned into a list index counted from 0 for either kind of removal; Append does not use
        // it.
        const int at = step.kind == Step::RemovePosition ? step.position - 1 : keyAt(step.key);
        switch (step.kind) {
        case Step::Add:
            EXPECT_EQ(c.add(step.key, next), at < 0);
            if (at < 0)
                list.emplace_back(step.key, next);
            break;
        case Step::Append:
            c.append(next);
            list.emplace_back(std::nullopt, next);
            break;
        case Step::RemoveKey:
        case Step::RemovePosition: {
            // Text makes remove look for a key, a number makes it look for a position.
            const Variant which = step.kind == Step::RemoveKey ? Variant(step.key) : Variant(step.position);
            // Covers both ways to miss: -1 from the key search and a position past the end.
            const bool held = at >= 0 && at < int(list.size());
            EXPECT_EQ(c.remove(which), held);
            if (held)
                list.erase(list.begin() + at);
            break;
        }
        }
        ++next;
        // Stops before the loop if the sizes differ, as positions could not be compared one to
        // one.
        ASSERT_EQ(c.count(), int(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            ASSERT_NE(c.item(Variant(int(i + 1))), nullptr);
            EXPECT_EQ(*c.item(Variant(int(i + 1))), list[i].second) << "position " << i + 1;
            if (!list[i].first)
                continue;
            // Upper case differs from most spellings stored here, so the lookup has to ignore
            // case: pc2 is asked for as PC2.
            ASSERT_NE(c.find(list[i].first->toUpper()), nullptr) << list[i].first->toStdString();
            EXPECT_EQ(*c.find(list[i].first->toUpper()), list[i].second) << list[i].first->toStdString();
        }
    }
    EXPECT_EQ(c.count(), 2); // pc2 and bar
}

} // namespace
} // namespace ov
