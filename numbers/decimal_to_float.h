#pragma once
// A scanned decimal number turned into the nearest single-precision value
// (ties to even).
#include <cstdint>
#include <cstring>

#include "numbers/decimal_scan.h"
#include "numbers/powers_of_ten.h"

namespace objmap {

// 10^exponent, 0 to 22, as a double: exact, since 5^22 < 2^53. (As signed
// integers the powers convert in one instruction.)
inline double exact_power_of_ten(int exponent) {
    if (exponent <= 18) return static_cast<double>(static_cast<std::int64_t>(powers_of_ten[exponent]));
    return static_cast<double>(static_cast<std::int64_t>(powers_of_ten[18])) *
           static_cast<double>(static_cast<std::int64_t>(powers_of_ten[exponent - 18]));
}

// The float nearest to a decimal, from wide, its value correctly rounded to
// a double in single precision's normal range, negated when negative.
// Rounding the double to single precision again is right unless the double
// sits exactly halfway between two floats: the decimal may lie on either
// side. False then, leaving *value alone.
inline bool narrow_to_float(double wide, bool negative, float* value) {
    std::uint64_t bits;
    std::memcpy(&bits, &wide, sizeof bits);
    const std::uint64_t dropped = bits & ((std::uint64_t{1} << 29) - 1);
    if (dropped == (std::uint64_t{1} << 28)) return false;
    // The sign by its bit: a branch on it would be foretold no better than
    // a coin's toss.
    const float narrow = static_cast<float>(wide);
    std::uint32_t narrow_bits;
    std::memcpy(&narrow_bits, &narrow, sizeof narrow_bits);
    narrow_bits ^= static_cast<std::uint32_t>(negative) << 31;
    std::memcpy(value, &narrow_bits, sizeof narrow_bits);
    return true;
}

// Fast path for the common shapes (up to 15 or so significant digits and a
// small exponent). Returns false, leaving *value alone, when it can't be sure of
// the correctly rounded result; the exact conversion then decides.
bool convert_decimal_fast(const decimal_number& number, float* value);

// The nearest float: by the fast path where it is sure, by the exact
// conversion otherwise.
float convert_decimal(const decimal_number& number);

}  // namespace objmap
