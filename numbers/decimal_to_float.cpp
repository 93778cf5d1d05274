#include "numbers/decimal_to_float.h"

#include <cstdint>
#include <cstring>

#include "numbers/powers_of_ten.h"

namespace objmap {

namespace {

// 10^exponent, 0 to 22, as a double: exact, since 5^22 < 2^53. (As signed
// integers the powers convert in one instruction.)
double exact_power_of_ten(int exponent) {
    if (exponent <= 18) return static_cast<double>(static_cast<std::int64_t>(powers_of_ten[exponent]));
    return static_cast<double>(static_cast<std::int64_t>(powers_of_ten[18])) *
           static_cast<double>(static_cast<std::int64_t>(powers_of_ten[exponent - 18]));
}

constexpr std::uint64_t largest_exact_integer = std::uint64_t{1} << 53;

}  // namespace

bool convert_decimal_fast(const decimal_number& number, float* value) {
    if (number.digit_count > 19) return false;
    if (number.mantissa == 0) {
        *value = number.negative ? -0.0f : 0.0f;
        return true;
    }
    if (number.mantissa > largest_exact_integer || number.exponent < -22 || number.exponent > 22) {
        return false;
    }
    // Both operands are exact, so the one operation rounds once, to nearest.
    double wide = static_cast<double>(number.mantissa);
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
    // Rounding the double to single precision is right unless the double sits
    // exactly halfway between two floats: the decimal may lie on either side.
    const std::uint64_t dropped = bits & ((std::uint64_t{1} << 29) - 1);
    if (dropped == (std::uint64_t{1} << 28)) return false;
    const float narrow = static_cast<float>(wide);
    *value = number.negative ? -narrow : narrow;
    return true;
}

bool convert_word_decimal(const word_decimal& number, float* value) {
    decimal_number decimal;
    decimal.negative = number.negative;
    decimal.mantissa =
        number.integer_digits != 0 ? value_of_leading_digits(number.integer_word, number.integer_digits) : 0;
    if (number.fraction_digits != 0) {
        decimal.mantissa = decimal.mantissa * static_cast<std::uint32_t>(powers_of_ten[number.fraction_digits]) +
                           value_of_leading_digits(number.fraction_word, number.fraction_digits);
    }
    decimal.digit_count = number.integer_digits + number.fraction_digits;  // leading zeros too: still exact
    decimal.exponent = -number.fraction_digits;
    return convert_decimal_fast(decimal, value);
}

}  // namespace objmap
