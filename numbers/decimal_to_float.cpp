#include "numbers/decimal_to_float.h"

#include <cstdint>
#include <cstring>

#include "numbers/decimal_to_float_exact.h"
#include "numbers/powers_of_ten.h"

namespace objmap {

namespace {

constexpr std::uint64_t largest_exact_integer = std::uint64_t{1} << 53;

}  // namespace

bool convert_decimal_fast(const decimal_number& number, float* value) {
    if (number.cut) return false;
    // All the digits as one integer: below 10^19, as the number isn't cut.
    // Up to nine digits after the point the product stays 32 x 64 bits.
    const int q = number.fraction_digits;
    const std::uint64_t mantissa =
        number.integer_value == 0 ? number.fraction_value
        : q <= 9 ? number.integer_value * static_cast<std::uint32_t>(powers_of_ten[q]) + number.fraction_value
                 : number.integer_value * powers_of_ten[q] + number.fraction_value;
    if (mantissa == 0) {
        *value = number.negative ? -0.0f : 0.0f;
        return true;
    }
    if (mantissa > largest_exact_integer || number.exponent < -22 || number.exponent > 22) {
        return false;
    }
    // Both operands are exact, so the one operation rounds once, to nearest.
    double wide = static_cast<double>(static_cast<std::int64_t>(mantissa));
    if (number.exponent < 0) {
        wide /= exact_power_of_ten(-number.exponent);
    } else {
        wide *= exact_power_of_ten(number.exponent);
    }
    std::uint64_t bits;
    std::memcpy(&bits, &wide, sizeof bits);
    const unsigned biased_exponent = static_cast<unsigned>(bits >> 52);
    // Only results in the normal single-precision range, below 2^127, are
    // taken here; subnormals and the overflow edge go to the exact reader.
    if (biased_exponent < 1023 - 126 || biased_exponent > 1023 + 126) return false;
    return narrow_to_float(wide, number.negative, value);
}

float convert_decimal(const decimal_number& number) {
    float value;
    return convert_decimal_fast(number, &value) ? value : convert_decimal_exact(number);
}

}  // namespace objmap
