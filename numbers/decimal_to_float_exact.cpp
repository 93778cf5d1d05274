#include "numbers/decimal_to_float_exact.h"

#include <cstring>

#include "numbers/powers_of_ten.h"

namespace objmap {

namespace {

// Significant digits kept as they stand: floats and the halfway points between
// them have at most 113.
constexpr int kept_digits = 120;

// Large enough for kept_digits digits once the range checks below have sent the
// far-out exponents to zero or infinity: at most 10^167 and a shift of 2^175.
constexpr int limb_capacity = 64;

struct big_integer {
    std::uint32_t limb[limb_capacity];  // least significant first
    int size;                          // limbs in use; no leading zero limbs
};

void set_small(big_integer* a, std::uint32_t value) {
    a->limb[0] = value;
    a->size = value != 0 ? 1 : 0;
}

void multiply_add_small(big_integer* a, std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (int i = 0; i < a->size; ++i) {
        const std::uint64_t product = std::uint64_t{a->limb[i]} * factor + carry;
        a->limb[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) a->limb[a->size++] = static_cast<std::uint32_t>(carry);
}

void multiply_power_of_ten(big_integer* a, int power) {
    for (; power >= 9; power -= 9) multiply_add_small(a, static_cast<std::uint32_t>(powers_of_ten[9]), 0);
    multiply_add_small(a, static_cast<std::uint32_t>(powers_of_ten[power]), 0);
}

void shift_left(big_integer* a, int bits) {
    if (a->size == 0 || bits == 0) return;
    const int limbs = bits / 32;
    const int rest = bits % 32;
    int size = a->size + limbs;
    if (rest != 0) {
        a->limb[size] = 0;
        for (int i = a->size - 1; i >= 0; --i) {
            a->limb[i + limbs + 1] |= a->limb[i] >> (32 - rest);
            a->limb[i + limbs] = a->limb[i] << rest;
        }
        ++size;
    } else {
        for (int i = a->size - 1; i >= 0; --i) a->limb[i + limbs] = a->limb[i];
    }
    for (int i = 0; i < limbs; ++i) a->limb[i] = 0;
    a->size = size;
    while (a->size > 0 && a->limb[a->size - 1] == 0) --a->size;
}

int compare(const big_integer& a, const big_integer& b) {
    if (a.size != b.size) return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i) {
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    }
    return 0;
}

// a -= b, where a >= b.
void subtract(big_integer* a, const big_integer& b) {
    std::int64_t borrow = 0;
    for (int i = 0; i < a->size; ++i) {
        std::int64_t difference = std::int64_t{a->limb[i]} - borrow - (i < b.size ? std::int64_t{b.limb[i]} : 0);
        borrow = difference < 0 ? 1 : 0;
        a->limb[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    while (a->size > 0 && a->limb[a->size - 1] == 0) --a->size;
}

int bit_length(const big_integer& a) {
    if (a.size == 0) return 0;
    int bits = (a.size - 1) * 32;
    for (std::uint32_t top = a.limb[a.size - 1]; top != 0; top >>= 1) ++bits;
    return bits;
}

float make_float(bool negative, std::uint32_t bits) {
    if (negative) bits |= 0x80000000u;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

constexpr std::uint32_t infinity_bits = 0x7f800000u;
// Exponent of the last mantissa bit of the smallest subnormal: 2^-149.
constexpr int lowest_binary_exponent = -149;

}  // namespace

float convert_decimal_exact(const decimal_number& number) {
    const bool negative = number.negative;
    // The digits as one sequence: those before the point, then those after it.
    const char* const part[2] = {number.integer,
                                 number.integer + number.integer_digits + (number.fraction_digits != 0 ? 1 : 0)};
    const int part_digits[2] = {number.integer_digits, number.fraction_digits};
    // value = digits * 10^decimal_exponent; trailing zeros only raise the exponent.
    std::int64_t decimal_exponent = number.exponent;
    int last_part = 1;
    int last = 0;
    for (; last_part >= 0; --last_part) {
        for (last = part_digits[last_part]; last > 0 && part[last_part][last - 1] == '0'; --last) ++decimal_exponent;
        if (last > 0) break;
    }
    if (last_part < 0) return make_float(negative, 0);

    // Digits past the first kept_digits significant ones only tell whether the
    // value lies above the kept ones: no float and no halfway point between
    // two floats has that many significant digits, so one nonzero digit in
    // their place rounds the same way. This also bounds the arithmetic
    // whatever the length.
    big_integer numerator;
    set_small(&numerator, 0);
    int digit_count = 0;
    bool dropped_nonzero = false;
    for (int k = 0; k <= last_part; ++k) {
        const char* digits = part[k];
        const int count = k == last_part ? last : part_digits[k];
        for (int i = 0; i < count; ++i) {
            const std::uint32_t digit = static_cast<std::uint32_t>(digits[i] - '0');
            if (digit_count < kept_digits) {
                if (digit_count == 0 && digit == 0) continue;  // a leading zero
                multiply_add_small(&numerator, 10, digit);
                ++digit_count;
            } else {
                if (digit != 0) dropped_nonzero = true;
                ++decimal_exponent;
            }
        }
    }
    if (dropped_nonzero) {
        multiply_add_small(&numerator, 10, 1);
        ++digit_count;
        --decimal_exponent;
    }
    // value = numerator * 10^decimal_exponent, numerator with digit_count digits.
    const std::int64_t magnitude = decimal_exponent + digit_count;  // value < 10^magnitude
    if (magnitude > 40) return make_float(negative, infinity_bits);   // >= 10^40 > FLT_MAX
    if (magnitude <= -46) return make_float(negative, 0);            // < 10^-46, below half of 2^-149

    big_integer denominator;
    set_small(&denominator, 1);
    if (decimal_exponent >= 0) {
        multiply_power_of_ten(&numerator, static_cast<int>(decimal_exponent));
    } else {
        multiply_power_of_ten(&denominator, static_cast<int>(-decimal_exponent));
    }

    // Choose the binary exponent so the quotient has 24 bits, or fewer at the
    // bottom of the subnormal range.
    int binary_exponent = bit_length(numerator) - bit_length(denominator) - 24;
    for (;;) {
        if (binary_exponent < lowest_binary_exponent) binary_exponent = lowest_binary_exponent;
        big_integer remainder = numerator;
        big_integer divisor = denominator;
        if (binary_exponent < 0) shift_left(&remainder, -binary_exponent);
        else shift_left(&divisor, binary_exponent);

        std::uint32_t quotient = 0;
        for (int bit = 25; bit >= 0; --bit) {
            big_integer shifted = divisor;
            shift_left(&shifted, bit);
            if (compare(remainder, shifted) >= 0) {
                subtract(&remainder, shifted);
                quotient |= std::uint32_t{1} << bit;
            }
        }
        if (quotient >= (std::uint32_t{1} << 24)) {
            ++binary_exponent;
            continue;
        }
        // Round to nearest, ties to even, by comparing twice the remainder with the divisor.
        shift_left(&remainder, 1);
        const int side = compare(remainder, divisor);
        if (side > 0 || (side == 0 && (quotient & 1) != 0)) ++quotient;
        // A carry out of the mantissa moves into the exponent field by itself.
        const std::int64_t bits =
            (std::int64_t{binary_exponent - lowest_binary_exponent} << 23) + quotient;
        if (bits >= infinity_bits) return make_float(negative, infinity_bits);
        return make_float(negative, static_cast<std::uint32_t>(bits));
    }
}

}  // namespace objmap
