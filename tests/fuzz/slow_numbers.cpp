#include "slow_numbers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace objmap_fuzz {

namespace {

// ---- Formatting ----------------------------------------------------------

// A float is m * 2^e with m below 2^24 and e from -149 to 104: its integer
// part fits 128 bits, its fraction 149 bits. Both are held in five 32-bit
// limbs, least significant first; the fraction as a 160-bit binary fraction,
// value = limbs / 2^160, so each digit is the carry out of a times-ten.
constexpr int limb_count = 5;
using limbs = std::uint32_t[limb_count];

void place_bits(std::uint32_t bits, int shift, limbs target) {
    std::memset(target, 0, sizeof(limbs));
    const std::uint64_t placed = std::uint64_t{bits} << (shift % 32);
    target[shift / 32] = static_cast<std::uint32_t>(placed);
    if (shift / 32 + 1 < limb_count) target[shift / 32 + 1] = static_cast<std::uint32_t>(placed >> 32);
}

bool is_zero(const limbs value) {
    for (int i = 0; i < limb_count; ++i) {
        if (value[i] != 0) return false;
    }
    return true;
}

// Writes the decimal digits (values 0..9) of an integer, most significant
// first, "0" for zero; consumes the integer. Returns their count.
int write_integer_digits(limbs value, char* digits) {
    char reversed[64];
    int count = 0;
    while (!is_zero(value)) {
        std::uint64_t remainder = 0;
        for (int i = limb_count - 1; i >= 0; --i) {
            const std::uint64_t current = (remainder << 32) | value[i];
            value[i] = static_cast<std::uint32_t>(current / 10);
            remainder = current % 10;
        }
        reversed[count++] = static_cast<char>(remainder);
    }
    if (count == 0) reversed[count++] = 0;
    for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
    return count;
}

// Multiplies a binary fraction by ten; returns the digit that leaves it.
int take_fraction_digit(limbs fraction) {
    std::uint64_t carry = 0;
    for (int i = 0; i < limb_count; ++i) {
        const std::uint64_t product = std::uint64_t{fraction[i]} * 10 + carry;
        fraction[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    return static_cast<int>(carry);
}

struct decimal_digits {
    char digit[256];        // values 0..9; positions from count on are 0
    int count = 0;
    int integer_digits = 0;  // digits before the point
};

// Keeps the digits before position keep, half away from zero: the digit at
// keep alone decides, as every later one only adds less than one unit there.
void round_digits_at(decimal_digits* number, int keep) {
    if (keep >= number->count) return;
    const bool up = number->digit[keep] >= 5;
    number->count = keep;
    if (!up) return;
    int i = keep - 1;
    while (i >= 0 && number->digit[i] == 9) number->digit[i--] = 0;
    if (i >= 0) {
        ++number->digit[i];
        return;
    }
    std::memmove(number->digit + 1, number->digit, static_cast<std::size_t>(number->count));
    number->digit[0] = 1;
    ++number->count;
    ++number->integer_digits;
}

char digit_at(const decimal_digits& number, int position) {
    return static_cast<char>('0' + (position < number.count ? number.digit[position] : 0));
}

// ---- Reading -------------------------------------------------------------

// A nonnegative integer, least significant 32-bit limb first, no zero limb on top.
using big_number = std::vector<std::uint32_t>;

void trim(big_number* a) {
    while (!a->empty() && a->back() == 0) a->pop_back();
}

void multiply_add(big_number* a, std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : *a) {
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) a->push_back(static_cast<std::uint32_t>(carry));
    trim(a);
}

void multiply_by_power_of_ten(big_number* a, std::int64_t power) {
    for (; power >= 9; power -= 9) multiply_add(a, 1000000000u, 0);
    for (; power > 0; --power) multiply_add(a, 10, 0);
}

big_number shifted_left(const big_number& a, std::int64_t bits) {
    if (a.empty()) return a;
    const std::size_t whole = static_cast<std::size_t>(bits / 32);
    const int rest = static_cast<int>(bits % 32);
    big_number result(whole + a.size() + 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint64_t placed = std::uint64_t{a[i]} << rest;
        result[whole + i] |= static_cast<std::uint32_t>(placed);
        result[whole + i + 1] |= static_cast<std::uint32_t>(placed >> 32);
    }
    trim(&result);
    return result;
}

int compare(const big_number& a, const big_number& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

float float_from_bits(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

constexpr std::uint32_t infinity_bits = 0x7f800000u;
constexpr std::uint32_t sign_bit = 0x80000000u;

// The exact value numerator / denominator of a decimal, against the lattice of
// float bit patterns: pattern k stands for m * 2^e, and the pattern of
// infinity for 2^128, where the next binade would begin.
struct exact_decimal {
    big_number numerator;
    big_number denominator;
};

// Sign of value - c * 2^t.
int compare_with(const exact_decimal& value, std::uint64_t c, int t) {
    big_number scaled_c = value.denominator;
    multiply_add(&scaled_c, static_cast<std::uint32_t>(c), 0);
    const big_number left = shifted_left(value.numerator, t < 0 ? -t : 0);
    const big_number right = shifted_left(scaled_c, t > 0 ? t : 0);
    return compare(left, right);
}

void decompose_pattern(std::uint32_t pattern, std::uint64_t* m, int* e) {
    const std::uint32_t biased = pattern >> 23;
    const std::uint32_t fraction = pattern & 0x7fffffu;
    *m = biased == 0 ? fraction : (fraction | 0x800000u);
    *e = static_cast<int>(biased == 0 ? 1 : biased) - 150;
}

// Nearest float pattern to a positive exact value, ties to even.
std::uint32_t round_to_pattern(const exact_decimal& value) {
    // Largest pattern whose value is at most the decimal's: val(lo) <= value < val(hi).
    std::uint32_t lo = 0;
    std::uint32_t hi = infinity_bits + 1;
    while (hi - lo > 1) {
        const std::uint32_t middle = lo + (hi - lo) / 2;
        std::uint64_t m;
        int e;
        decompose_pattern(middle, &m, &e);
        if (compare_with(value, m, e) >= 0) lo = middle;
        else hi = middle;
    }
    if (lo == infinity_bits) return lo;
    // The next pattern is (m + 1) * 2^e, across a binade too; the midpoint is (2m + 1) * 2^(e-1).
    std::uint64_t m;
    int e;
    decompose_pattern(lo, &m, &e);
    const int side = compare_with(value, 2 * m + 1, e - 1);
    if (side > 0 || (side == 0 && (lo & 1) != 0)) ++lo;
    return lo;
}

// The float nearest to digits * 10^exponent.
float round_decimal(bool negative, const std::string& digits, std::int64_t exponent) {
    const std::uint32_t sign = negative ? sign_bit : 0;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return float_from_bits(sign);
    const std::int64_t digit_count = static_cast<std::int64_t>(digits.size() - first);
    // 10^(exponent + digit_count - 1) <= value < 10^(exponent + digit_count).
    if (exponent + digit_count >= 40) return float_from_bits(sign | infinity_bits);  // >= 10^39 > 2^128
    if (exponent + digit_count <= -46) return float_from_bits(sign);  // < 10^-46 < 2^-150, half the least float

    exact_decimal value;
    for (std::size_t i = first; i < digits.size(); ++i) {
        multiply_add(&value.numerator, 10, static_cast<std::uint32_t>(digits[i] - '0'));
    }
    value.denominator.push_back(1);
    if (exponent >= 0) multiply_by_power_of_ten(&value.numerator, exponent);
    else multiply_by_power_of_ten(&value.denominator, -exponent);
    return float_from_bits(sign | round_to_pattern(value));
}

// Exponent literals saturate here, far past anything that a digit count can bring back.
constexpr std::int64_t exponent_literal_limit = 1000000000000000;

}  // namespace

char* format_coordinate_slow(float value, char* out) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & sign_bit) != 0) *out++ = '-';
    const std::uint32_t biased = (bits >> 23) & 0xff;
    const std::uint32_t fraction_field = bits & 0x7fffffu;
    if (biased == 0xff) {
        std::memcpy(out, fraction_field == 0 ? "1.#J" : "1.#R", 4);
        return out + 4;
    }
    const std::uint32_t m = biased == 0 ? fraction_field : (fraction_field | 0x800000u);
    const int e = static_cast<int>(biased == 0 ? 1 : biased) - 150;

    limbs integer_part;
    limbs fraction;
    std::memset(fraction, 0, sizeof fraction);
    if (e >= 0) {
        place_bits(m, e, integer_part);
    } else {
        const int fraction_bits = -e;
        place_bits(fraction_bits >= 32 ? 0 : m >> fraction_bits, 0, integer_part);
        const std::uint32_t below_point = fraction_bits >= 32 ? m : m & ((std::uint32_t{1} << fraction_bits) - 1);
        place_bits(below_point, 160 - fraction_bits, fraction);
    }

    decimal_digits number;
    number.count = write_integer_digits(integer_part, number.digit);
    number.integer_digits = number.count;
    int significant = number.digit[0] != 0 ? number.count : 0;
    int fraction_digits = 0;
    // Past the 18th significant digit and the third decimal no digit can
    // change either rounding, so the expansion may stop there.
    while (!is_zero(fraction) && (significant < 18 || fraction_digits < 3)) {
        const int digit = take_fraction_digit(fraction);
        number.digit[number.count++] = static_cast<char>(digit);
        ++fraction_digits;
        if (significant > 0 || digit != 0) ++significant;
    }

    int first_significant = 0;
    while (first_significant < number.count && number.digit[first_significant] == 0) ++first_significant;
    if (first_significant < number.count) round_digits_at(&number, first_significant + 17);
    round_digits_at(&number, number.integer_digits + 2);

    int position = 0;
    while (position < number.integer_digits - 1 && digit_at(number, position) == '0') ++position;
    for (; position < number.integer_digits; ++position) *out++ = digit_at(number, position);
    *out++ = '.';
    *out++ = digit_at(number, number.integer_digits);
    *out++ = digit_at(number, number.integer_digits + 1);
    return out;
}

const char* read_coordinate_slow(const char* p, const char* end, float* value) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::string digits;
    std::int64_t fraction_digits = 0;
    for (; p < end && is_decimal_digit(*p); ++p) digits += *p;
    if (p < end && *p == '.') {
        for (++p; p < end && is_decimal_digit(*p); ++p) {
            digits += *p;
            ++fraction_digits;
        }
    }
    if (digits.empty()) return nullptr;
    std::int64_t exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exponent_negative = false;
        if (p < end && (*p == '+' || *p == '-')) {
            exponent_negative = *p == '-';
            ++p;
        }
        for (; p < end && is_decimal_digit(*p); ++p) {
            exponent = std::min(exponent * 10 + (*p - '0'), exponent_literal_limit);
        }
        if (exponent_negative) exponent = -exponent;
    }
    *value = round_decimal(negative, digits, exponent - fraction_digits);
    return p;
}

}  // namespace objmap_fuzz
