/*
 * Converts between 64-bit counts of ten-thousandths and doubles or decimal text. Doubles are
 * scaled, rounded by roundHalfEven and range-checked in fromDouble; multipliedBy and dividedBy end
 * there too, so their results carry only double precision. fromText works in integers throughout
 * and so reaches both ends of the range exactly.
 */
#include "common/automation/Currency.h"

#include <charconv>
#include <cmath>

namespace ov {

namespace {

constexpr double LargestRawAsDouble = 9223372036854775807.0;

// Both ends are left out: a double this large is 2^63 on either side, which
// cannot tell the last amounts of the range from the first ones past it
// ("-922337203685477.5809" would be taken as the smallest amount).
bool fitsRaw(double scaled)
{
    // The strict bounds also keep the later cast to int64 defined: the largest double that passes
    // is 2^63 - 1024.
    return std::isfinite(scaled) && scaled > -LargestRawAsDouble && scaled < LargestRawAsDouble;
}

} // namespace

double roundHalfEven(double value)
{
    // floor goes down for either sign, so the fraction is never negative: -2.5 gives whole -3 and
    // fraction 0.5, and as -3 is odd the result is -2.
    const double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5)
        return whole + 1;
    if (fraction < 0.5)
        return whole;
    // NaN and infinities fail both comparisons above and leave here still not finite, which
    // fitsRaw then refuses.
    return std::fmod(whole, 2.0) == 0 ? whole : whole + 1;
}

std::optional<Currency> Currency::fromDouble(double value)
{
    // Scale in double first, then round: this is how automation converts,
    // so 0.12345 becomes 0.1234 and 1.00005 becomes 1.0001.
    const double scaled = roundHalfEven(value * Scale);
    if (!fitsRaw(scaled))
        return std::nullopt;
    return Currency(static_cast<std::int64_t>(scaled));
}

std::optional<Currency> Currency::fromText(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    int pos = 0;
    bool negative = false;
    if (s[pos] == u'-' || s[pos] == u'+') {
        negative = s[pos] == u'-';
        ++pos;
    }
    __int128 whole = 0;
    int digits = 0;
    for (; pos < s.size() && s[pos].isDigit(); ++pos, ++digits) {
        whole = whole * 10 + s[pos].digitValue();
        // Checked at each digit so that a very long text cannot overflow the accumulator; the
        // exact range check comes at the end.
        if (whole > static_cast<__int128>(INT64_MAX))
            return std::nullopt;
    }
    __int128 fraction = 0;
    int fractionDigits = 0;
    // The fifth decimal decides the rounding; stickyBeyond records whether anything non-zero
    // follows it.
    int roundDigit = -1;
    bool stickyBeyond = false;
    if (pos < s.size() && s[pos] == u'.') {
        for (++pos; pos < s.size() && s[pos].isDigit(); ++pos, ++digits) {
            const int d = s[pos].digitValue();
            if (fractionDigits < 4) {
                fraction = fraction * 10 + d;
                ++fractionDigits;
            } else if (roundDigit < 0) {
                roundDigit = d;
            } else if (d != 0) {
                stickyBeyond = true;
            }
        }
    }
    // Digits on either side of the point count, so ".5" and "5." are read while "-" and "." are
    // refused.
    if (digits == 0 || pos != s.size())
        return std::nullopt;
    for (; fractionDigits < 4; ++fractionDigits)
        fraction *= 10;
    __int128 raw = whole * Scale + fraction;
    // An exact half goes to the even neighbour: "0.00005" gives raw 0, "0.00015" gives 2, but
    // "0.000050001" is past the half and gives 1.
    if (roundDigit > 5 || (roundDigit == 5 && (stickyBeyond || (raw & 1))))
        ++raw;
    // The sign comes last, so the smallest amount, whose magnitude is one more than INT64_MAX,
    // still passes the check below.
    if (negative)
        raw = -raw;
    if (raw > static_cast<__int128>(INT64_MAX) || raw < static_cast<__int128>(INT64_MIN))
        return std::nullopt;
    return Currency(static_cast<std::int64_t>(raw));
}

QString Currency::toString() const
{
    const bool negative = value_ < 0;
    // Work in unsigned so that the smallest value has a magnitude too.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value_) : static_cast<std::uint64_t>(value_);
    char text[32];
    char* end = text;
    if (negative)
        *end++ = '-';
    end = std::to_chars(end, text + sizeof text, magnitude / Scale).ptr;
    std::uint64_t fraction = magnitude % Scale;
    if (fraction != 0) {
        *end++ = '.';
        // Stops once nothing is left, which drops trailing zeros but keeps leading ones: raw 10500
        // leaves 500, written as "05" to give "1.05".
        for (std::uint64_t place = Scale / 10; fraction != 0; place /= 10) {
            *end++ = static_cast<char>('0' + fraction / place);
            fraction %= place;
        }
    }
    return QString::fromLatin1(text, end - text);
}

std::optional<Currency> Currency::multipliedBy(double factor) const
{
    return fromDouble(toDouble() * factor);
}

std::optional<Currency> Currency::dividedBy(double divisor) const
{
    if (divisor == 0)
        return std::nullopt;
    return fromDouble(toDouble() / divisor);
}

} // namespace ov
