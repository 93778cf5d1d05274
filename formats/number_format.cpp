#include "formats/number_format.h"

#include <cstring>

#include "formats/number_format_exact.h"

namespace objmap {

namespace {

// Writes the digits of a value below 2^64, most significant first.
char* write_unsigned(std::uint64_t value, char* out) {
    char digits[integer_text_capacity];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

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
    return write_unsigned(magnitude, out);
}

char* format_coordinate(float value, char* out) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 31) != 0;
    const int biased_exponent = static_cast<int>((bits >> 23) & 0xff);
    const std::uint32_t fraction = bits & 0x7fffff;
    if (biased_exponent == 0xff) return write_special(negative, fraction == 0 ? "1.#J" : "1.#R", out);

    // value = mantissa * 2^binary_exponent, exactly.
    const std::uint64_t mantissa = biased_exponent == 0 ? fraction : (fraction | 0x800000u);
    const int binary_exponent = (biased_exponent == 0 ? 1 : biased_exponent) - 150;
    if (binary_exponent > largest_fast_binary_exponent) return format_coordinate_exact(value, out);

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
    if (negative) *out++ = '-';
    out = write_unsigned(hundredths / 100, out);
    const unsigned cents = static_cast<unsigned>(hundredths % 100);
    out[0] = '.';
    out[1] = static_cast<char>('0' + cents / 10);
    out[2] = static_cast<char>('0' + cents % 10);
    return out + 3;
}

}  // namespace objmap
