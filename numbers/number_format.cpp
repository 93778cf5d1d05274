#include "numbers/number_format.h"

#include <cstring>

#include "numbers/float_parts.h"
#include "numbers/number_format_exact.h"
#include "numbers/text_scan.h"

namespace objmap {

namespace {

// "00" to "99": two digits a step halves the divisions.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int decimal_digit_count(std::uint64_t value) {
    int count = 1;
    for (; value >= 100; value /= 100) count += 2;
    return count + (value >= 10 ? 1 : 0);
}

// Writes the digits of a value below 2^32 into out[0, count), last digit first.
void write_digits_32(std::uint32_t value, char* out, int count) {
    char* p = out + count;
    while (value >= 100) {
        p -= 2;
        std::memcpy(p, digit_pairs + 2 * (value % 100), 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(p - 2, digit_pairs + 2 * value, 2);
    } else {
        p[-1] = static_cast<char>('0' + value);
    }
}

// Writes the digits of a value below 2^64, most significant first. Values
// below 2^32 take 32-bit divisions, which a 32-bit target does in hardware.
char* write_unsigned(std::uint64_t value, char* out) {
    const int count = decimal_digit_count(value);
    if (value <= 0xffffffffu) {
        write_digits_32(static_cast<std::uint32_t>(value), out, count);
        return out + count;
    }
    char* p = out + count;
    while (value > 0xffffffffu) {
        p -= 2;
        std::memcpy(p, digit_pairs + 2 * (value % 100), 2);
        value /= 100;
    }
    write_digits_32(static_cast<std::uint32_t>(value), out, static_cast<int>(p - out));
    return out + count;
}

constexpr std::uint32_t eight_digit_limit = 100000000;

#if UINTPTR_MAX <= 0xffffffffu
// The four decimal digits of a value below 10^4, one a byte, the first in the
// lowest byte: one lane of eight_digits below, for 32-bit targets.
std::uint32_t four_digits(std::uint32_t value) {
    const std::uint32_t high_pair = (value * 10486) >> 20;
    const std::uint32_t pairs = high_pair | (value - 100 * high_pair) << 16;
    const std::uint32_t tens = (pairs * 103) >> 10 & 0x000f000fu;
    return tens | (pairs - 10 * tens) << 8;
}
#endif

// The eight decimal digits of a value below 10^8, leading zeros included, one
// a byte, the first digit in the lowest byte. No loop and no division: the
// value splits into two halves of four digits, each half into two pairs and
// each pair into two digits, all lanes at once, by multiplications that divide
// exactly in these ranges (x * 10486 >> 20 is x / 100 below 10^4, x * 103 >> 10
// is x / 10 below 100).
std::uint64_t eight_digits(std::uint32_t value) {
#if UINTPTR_MAX <= 0xffffffffu
    // 32-bit targets: each half in a 32-bit word of its own, the same steps.
    return four_digits(value / 10000) | std::uint64_t{four_digits(value % 10000)} << 32;
#else
    const std::uint64_t halves = value / 10000 | std::uint64_t{value % 10000} << 32;
    const std::uint64_t high_pairs = (halves * 10486) >> 20 & 0x0000007f0000007fu;
    const std::uint64_t pairs = high_pairs | (halves - 100 * high_pairs) << 16;
    const std::uint64_t tens = (pairs * 103) >> 10 & 0x000f000f000f000fu;
    return tens | (pairs - 10 * tens) << 8;
#endif
}

// How many digits a value below 10^8 has, from its eight_digits: the leading
// zero bytes are the lowest ones.
int digit_count_of(std::uint64_t digits) {
    return digits == 0 ? 1 : 8 - (lowest_set_bit(digits) >> 3);
}

constexpr std::uint64_t ascii_zeros = 0x3030303030303030u;

char* write_special(bool negative, const char* text, char* out) {
    if (negative) *out++ = '-';
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

// Above 2^53 the fast path would need more than 64 bits; the exact one writes those.
constexpr int largest_fast_binary_exponent = 29;

}  // namespace

char* format_integer(std::int64_t value, char* out) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0 - magnitude;
    }
    if (magnitude >= eight_digit_limit) return write_unsigned(magnitude, out);
    // All eight digits go out at once; those past the value's are overwritten later.
    const std::uint64_t digits = eight_digits(static_cast<std::uint32_t>(magnitude));
    const int count = digit_count_of(digits);
    store_eight_bytes((digits + ascii_zeros) >> (8 * (8 - count)), out);
    return out + count;
}

char* format_coordinate(float value, char* out) {
    const float_parts parts = split_float(value);
    if (!parts.finite) return write_special(parts.negative, special_text(parts), out);
    if (parts.binary_exponent > largest_fast_binary_exponent) return format_coordinate_exact(value, out);
    const std::uint64_t mantissa = parts.mantissa;
    const int binary_exponent = parts.binary_exponent;

    // Hundredths, rounded half away from zero straight from the exact value.
    // Rounding to 17 digits first can't change them here: below 2^24 a float is
    // too far from every halfway point of the third decimal for that rounding to
    // reach one, and from 2^24 to 2^53 it is an integer of at most 16 digits.
    std::uint64_t hundredths;
    if (binary_exponent >= 0) {
        hundredths = (mantissa << binary_exponent) * 100;
    } else {
        const int shift = -binary_exponent;
        const std::uint64_t scaled = mantissa * 100;  // below 2^31
        if (shift >= 40) {
            hundredths = 0;
        } else {
            hundredths = scaled >> shift;
            if (((scaled >> (shift - 1)) & 1) != 0) ++hundredths;
        }
    }
    return format_hundredths(parts.negative, hundredths, out);
}

char* format_hundredths(bool negative, std::uint64_t hundredths, char* out) {
    if (negative) *out++ = '-';
    if (hundredths >= eight_digit_limit) {
        out = write_unsigned(hundredths / 100, out);
        const unsigned cents = static_cast<unsigned>(hundredths % 100);
        out[0] = '.';
        std::memcpy(out + 1, digit_pairs + 2 * cents, 2);
        return out + 3;
    }
    // At least "0.0d": three digits, of which the last two are the decimals.
    const std::uint64_t digits = eight_digits(static_cast<std::uint32_t>(hundredths));
    int count = digit_count_of(digits);
    if (count < 3) count = 3;
    store_eight_bytes((digits + ascii_zeros) >> (8 * (8 - count)), out);
    // Open the point before the last two digits.
    out[count] = out[count - 1];
    out[count - 1] = out[count - 2];
    out[count - 2] = '.';
    return out + count + 1;
}

}  // namespace objmap
