#include "common/automation/KeyedCollection.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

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
    EXPECT_FALSE(c.add(QStringLiteral("pc1"), 99));
    EXPECT_EQ(c.count(), 3);
    ASSERT_NE(c.item(Variant("PC2")), nullptr);
    EXPECT_EQ(*c.item(Variant("PC2")), 20);
    EXPECT_EQ(c.entries()[1].first, QStringLiteral("pc2")); // the key keeps its spelling
    EXPECT_EQ(c.item(Variant("nothing")), nullptr);
}

TEST(KeyedCollection, PositionsCountFromOneInInsertionOrder)
{
    KeyedCollection<int> c = threeItems();
    struct Case { Variant index; std::optional<int> value; };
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
    EXPECT_EQ(*c.item(Variant(1)), 2);
    EXPECT_EQ(*c.item(Variant("THREE")), 3);
    EXPECT_EQ(*c.item(Variant("")), 4);
    EXPECT_TRUE(c.remove(Variant("")));
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(c.item(Variant("")), nullptr);
}

} // namespace
} // namespace ov
