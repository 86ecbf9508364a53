#include "common/automation/Variant.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(Variant, KindsAreKept)
{
    EXPECT_EQ(Variant().type(), Variant::Type::Empty);
    EXPECT_EQ(Variant::null().type(), Variant::Type::Null);
    EXPECT_EQ(Variant::missing().type(), Variant::Type::Missing);
    EXPECT_EQ(Variant(std::int16_t(1)).type(), Variant::Type::Integer);
    EXPECT_EQ(Variant(1).type(), Variant::Type::Long);
    EXPECT_EQ(Variant(1.0f).type(), Variant::Type::Single);
    EXPECT_EQ(Variant(Currency::fromRaw(1)).type(), Variant::Type::Currency);
    EXPECT_EQ(Variant("x").type(), Variant::Type::String);
    EXPECT_NE(Variant(std::int16_t(1)), Variant(1)); // same number, other kind
}

TEST(VariantArray, TwoDimensionalKeepsItsBounds)
{
    VariantArray array = VariantArray::twoDimensional(0, 12, 0, 0);
    EXPECT_EQ(array.dimensions(), 2);
    EXPECT_EQ(array.lowerBound(1), 0);
    EXPECT_EQ(array.upperBound(1), 12);
    EXPECT_EQ(array.lowerBound(2), 0);
    EXPECT_EQ(array.upperBound(2), 0);
    EXPECT_EQ(array.size(), 13);
    *array.at({12, 0}) = Variant("last");
    EXPECT_EQ(array.at({12, 0})->asString(), QStringLiteral("last"));
    EXPECT_EQ(array.at({13, 0}), nullptr);
    EXPECT_EQ(array.at({0, 1}), nullptr);
    EXPECT_EQ(array.at({0}), nullptr);
}

TEST(VariantArray, NonZeroLowerBoundsAndStorageOrder)
{
    VariantArray array = VariantArray::twoDimensional(1, 2, 5, 6);
    *array.at({2, 5}) = Variant(1);
    *array.at({1, 6}) = Variant(2);
    // The first index varies fastest.
    EXPECT_EQ(array.elements()[1], Variant(1));
    EXPECT_EQ(array.elements()[2], Variant(2));
}

TEST(VariantArray, CopiesAreIndependent)
{
    Variant a(VariantArray::fromList({Variant(1), Variant(2)}));
    Variant b = a;
    *b.asArray().at({0}) = Variant(9);
    EXPECT_EQ(*a.asArray().at({0}), Variant(1));
    EXPECT_EQ(*b.asArray().at({0}), Variant(9));
}

} // namespace
} // namespace ov
