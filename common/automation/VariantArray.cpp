/*
 * Stores an array of one or more dimensions as one flat list of Variants beside the inclusive
 * bounds of each dimension. Element access goes through offset, which checks the indices against
 * the bounds and turns them into a position in that list. The number of elements therefore has to
 * stay in step with the bounds.
 */
#include "common/automation/VariantArray.h"

#include "common/automation/Variant.h"

namespace ov {

VariantArray::VariantArray() = default;

VariantArray::VariantArray(std::vector<Bounds> bounds) : bounds_(std::move(bounds))
{
    // The product starts at 1, but no dimensions means no elements. The resize then fills each
    // place with an Empty Variant.
    std::size_t total = bounds_.empty() ? 0 : 1;
    for (const Bounds& b : bounds_)
        total *= static_cast<std::size_t>(b.count());
    items_.resize(total);
}

VariantArray VariantArray::oneDimensional(int lower, int upper)
{
    return VariantArray({Bounds{lower, upper}});
}

VariantArray VariantArray::twoDimensional(int lower1, int upper1, int lower2, int upper2)
{
    return VariantArray({Bounds{lower1, upper1}, Bounds{lower2, upper2}});
}

VariantArray VariantArray::fromList(std::vector<Variant> items, int lower)
{
    VariantArray array;
    // The size is read before the items are moved away. Three items from lower 0 give bounds 0 to
    // 2; an empty list gives 0 to -1, which admits no index.
    array.bounds_ = {Bounds{lower, lower + static_cast<int>(items.size()) - 1}};
    array.items_ = std::move(items);
    return array;
}

int VariantArray::lowerBound(int dimension) const
{
    return dimension >= 1 && dimension <= dimensions() ? bounds_[dimension - 1].lower : 0;
}

// Dimensions count from 1. For one that does not exist the bounds read 0 and -1, so a loop from
// lower to upper runs zero times.
int VariantArray::upperBound(int dimension) const
{
    return dimension >= 1 && dimension <= dimensions() ? bounds_[dimension - 1].upper : -1;
}

int VariantArray::size() const
{
    return static_cast<int>(items_.size());
}

std::optional<std::size_t> VariantArray::offset(std::initializer_list<int> indices) const
{
    if (indices.size() != bounds_.size())
        return std::nullopt;
    std::size_t result = 0;
    std::size_t stride = 1;
    auto bound = bounds_.begin();
    for (int index : indices) {
        if (index < bound->lower || index > bound->upper)
            return std::nullopt;
        // The first index varies fastest. With bounds 1 to 3 and 0 to 4, indices (2, 3) give 1 * 1
        // + 3 * 3 = 10.
        result += static_cast<std::size_t>(index - bound->lower) * stride;
        stride *= static_cast<std::size_t>(bound->count());
        ++bound;
    }
    return result;
}

// Null when the number of indices is not that of the dimensions or an index is out of bounds. The
// pointer leads into items_ and lasts only while that list is not reallocated.
Variant* VariantArray::at(std::initializer_list<int> indices)
{
    const auto position = offset(indices);
    return position ? &items_[*position] : nullptr;
}

const Variant* VariantArray::at(std::initializer_list<int> indices) const
{
    const auto position = offset(indices);
    return position ? &items_[*position] : nullptr;
}

const std::vector<Variant>& VariantArray::elements() const
{
    return items_;
}

// Values may be changed through this, but not the length: offset checks bounds_ alone and would
// not notice a shorter list.
std::vector<Variant>& VariantArray::elements()
{
    return items_;
}

// Bounds count too: the same elements under 0 to 2 and 1 to 3 are unequal.
bool VariantArray::operator==(const VariantArray& other) const
{
    return bounds_ == other.bounds_ && items_ == other.items_;
}

} // namespace ov
