#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace ov {

// Fixed-point money: a signed 64-bit count of ten-thousandths. Every conversion
// into it rounds half to even; addition and subtraction are exact.
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromRaw(std::int64_t tenThousandths) { return Currency(tenThousandths); }
    static constexpr Currency fromWhole(std::int64_t units) { return Currency(units * Scale); }
    // nullopt when the value is not a number or lies outside the range.
    static std::optional<Currency> fromDouble(double value);
    // Exact decimal text such as "-12.3456" (at most four decimals are kept,
    // further ones round half to even); nullopt when the text is not a number.
    static std::optional<Currency> fromText(const QString& text);

    static constexpr Currency max() { return Currency(INT64_MAX); }
    static constexpr Currency min() { return Currency(INT64_MIN); }

    constexpr std::int64_t raw() const { return value_; }
    double toDouble() const { return static_cast<double>(value_) / Scale; }

    // Plain decimal text without trailing zeros: "2.5", "-0.0001", "3".
    QString toString() const;

    Currency operator+(Currency other) const { return Currency(value_ + other.value_); }
    Currency operator-(Currency other) const { return Currency(value_ - other.value_); }
    Currency operator-() const { return Currency(-value_); }
    Currency& operator+=(Currency other) { value_ += other.value_; return *this; }
    Currency& operator-=(Currency other) { value_ -= other.value_; return *this; }

    // Products and quotients with doubles round half to even; nullopt on overflow
    // or division by zero.
    std::optional<Currency> multipliedBy(double factor) const;
    std::optional<Currency> dividedBy(double divisor) const;

    constexpr auto operator<=>(const Currency&) const = default;

private:
    constexpr explicit Currency(std::int64_t value) : value_(value) {}
    std::int64_t value_ = 0;
};

// Rounds half to even at the current whole number: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
double roundHalfEven(double value);

} // namespace ov
