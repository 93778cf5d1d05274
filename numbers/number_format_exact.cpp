#include "numbers/number_format_exact.h"

#include <cstdint>
#include <cstring>

#include "numbers/float_parts.h"
#include "numbers/number_format.h"

namespace objmap {

namespace {

// A float's exact value has at most 112 significant digits (2^24 * 5^149).
constexpr int digit_capacity = 128;
constexpr std::uint32_t limb_base = 1000000000u;  // nine decimal digits a limb

struct long_decimal {
    std::uint32_t limb[digit_capacity / 9 + 2];  // least significant first
    int size;
};

void multiply_small(long_decimal* a, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < a->size; ++i) {
        const std::uint64_t product = std::uint64_t{a->limb[i]} * factor + carry;
        a->limb[i] = static_cast<std::uint32_t>(product % limb_base);
        carry = product / limb_base;
    }
    while (carry != 0) {
        a->limb[a->size++] = static_cast<std::uint32_t>(carry % limb_base);
        carry /= limb_base;
    }
}

// Multiplies by base^count, in steps that fit 32 bits.
void multiply_power(long_decimal* a, std::uint32_t base, std::uint32_t step_factor, int step, int count) {
    for (; count >= step; count -= step) multiply_small(a, step_factor);
    std::uint32_t rest = 1;
    for (; count > 0; --count) rest *= base;
    multiply_small(a, rest);
}

// Digits of a, most significant first, without leading zeros; returns their count.
int to_digits(const long_decimal& a, char* digits) {
    char reversed[(digit_capacity / 9 + 2) * 9];
    int count = 0;
    for (int i = 0; i < a.size; ++i) {
        std::uint32_t limb = a.limb[i];
        for (int d = 0; d < 9; ++d) {
            reversed[count++] = static_cast<char>(limb % 10);
            limb /= 10;
        }
    }
    while (count > 1 && reversed[count - 1] == 0) --count;
    for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
    return count;
}

// Keeps the first `keep` digits, rounding half away from zero on the next one;
// the dropped digits become 0. A carry out of the first digit adds a leading 1.
// Returns the new digit count.
int round_digits(char* digits, int count, int keep) {
    if (keep >= count) return count;
    const bool up = keep >= 0 && digits[keep] >= 5;
    for (int i = keep < 0 ? 0 : keep; i < count; ++i) digits[i] = 0;
    if (!up) return count;
    int i = keep - 1;
    while (i >= 0 && digits[i] == 9) digits[i--] = 0;
    if (i >= 0) {
        ++digits[i];
        return count;
    }
    std::memmove(digits + 1, digits, static_cast<std::size_t>(count));
    digits[0] = 1;
    return count + 1;
}

}  // namespace

char* format_coordinate_exact(float value, char* out) {
    const float_parts parts = split_float(value);
    const bool negative = parts.negative;
    if (!parts.finite) {
        if (negative) *out++ = '-';
        std::memcpy(out, special_text(parts), 4);
        return out + 4;
    }
    const std::uint32_t mantissa = parts.mantissa;
    const int binary_exponent = parts.binary_exponent;

    // value = digits / 10^fraction_digits, exactly: m * 2^e, or m * 5^k / 10^k.
    long_decimal exact;
    exact.limb[0] = mantissa % limb_base;
    exact.limb[1] = mantissa / limb_base;
    exact.size = exact.limb[1] != 0 ? 2 : 1;
    int fraction_digits = 0;
    if (binary_exponent >= 0) {
        multiply_power(&exact, 2, 1u << 29, 29, binary_exponent);
    } else {
        multiply_power(&exact, 5, 1220703125u, 13, -binary_exponent);
        fraction_digits = -binary_exponent;
    }
    // Room for a carry digit and for zeros put ahead of a pure fraction.
    char digits[digit_capacity + 2 * 160];
    int count = to_digits(exact, digits);
    if (count <= fraction_digits) {
        const int zeros = fraction_digits - count + 1;
        std::memmove(digits + zeros, digits, static_cast<std::size_t>(count));
        std::memset(digits, 0, static_cast<std::size_t>(zeros));
        count += zeros;
    }
    // Round to 17 significant digits, counted from the first nonzero digit.
    int first_significant = 0;
    while (first_significant < count - 1 && digits[first_significant] == 0) ++first_significant;
    int integer_digits = count - fraction_digits;
    int grown = round_digits(digits, count, first_significant + 17);
    integer_digits += grown - count;
    count = grown;
    // Then to two decimals.
    grown = round_digits(digits, count, integer_digits + 2);
    integer_digits += grown - count;
    count = grown;

    if (negative) *out++ = '-';
    int i = 0;
    while (i < integer_digits - 1 && digits[i] == 0) ++i;
    for (; i < integer_digits; ++i) *out++ = static_cast<char>('0' + digits[i]);
    *out++ = '.';
    for (int d = 0; d < 2; ++d) {
        const int at = integer_digits + d;
        *out++ = static_cast<char>('0' + (at < count ? digits[at] : 0));
    }
    return out;
}

}  // namespace objmap
