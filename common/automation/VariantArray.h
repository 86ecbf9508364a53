#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace ov {

class Variant;

// A one- or two-dimensional array of Variants with its lower and upper bounds,
// stored with the first index varying fastest, as automation arrays are.
class VariantArray {
public:
    struct Bounds {
        int lower = 0;
        int upper = -1; // upper < lower is an empty dimension
        int count() const { return upper >= lower ? upper - lower + 1 : 0; }
        bool operator==(const Bounds&) const = default;
    };

    VariantArray();
    explicit VariantArray(std::vector<Bounds> bounds);
    static VariantArray oneDimensional(int lower, int upper);
    static VariantArray twoDimensional(int lower1, int upper1, int lower2, int upper2);
    static VariantArray fromList(std::vector<Variant> items, int lower = 0);

    int dimensions() const { return static_cast<int>(bounds_.size()); }
    const std::vector<Bounds>& bounds() const { return bounds_; }
    int lowerBound(int dimension = 1) const;
    int upperBound(int dimension = 1) const;
    int size() const;

    // nullptr when an index lies outside its bounds or the count of indices is wrong.
    Variant* at(std::initializer_list<int> indices);
    const Variant* at(std::initializer_list<int> indices) const;

    // Every element in storage order.
    const std::vector<Variant>& elements() const;
    std::vector<Variant>& elements();

    bool operator==(const VariantArray& other) const;

private:
    std::optional<std::size_t> offset(std::initializer_list<int> indices) const;

    std::vector<Bounds> bounds_;
    std::vector<Variant> items_;
};

} // namespace ov
