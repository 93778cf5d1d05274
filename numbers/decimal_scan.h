#pragma once
// First stage of reading a coordinate: the characters of one decimal number
// gathered into a plain record, with no conversion yet.
#include <cstdint>

#include "numbers/text_scan.h"

namespace objmap {

struct decimal_number {
    bool negative = false;
    // The first significant digits as an integer; exact when digit_count <= 19.
    std::uint64_t mantissa = 0;
    // Significant digits seen (leading zeros excluded); may exceed 19.
    int digit_count = 0;
    // value = mantissa * 10^exponent when digit_count <= 19.
    std::int32_t exponent = 0;
    // The mantissa characters (digits and the point) for the exact reader.
    const char* mantissa_begin = nullptr;
    const char* mantissa_end = nullptr;
    // The exponent literal's value, saturated far beyond any float's range.
    std::int32_t explicit_exponent = 0;
};

// Largest exponent literal kept as it stands; larger ones saturate here, which
// already puts any mantissa a line can hold far outside single precision.
constexpr std::int32_t exponent_literal_limit = 1000000;

// Reads a number at p: optional sign, digits with at most one '.', at least one
// digit, then (after a digit) an optional exponent: e or E, optional sign, digits.
// An exponent without digits ("1e", "1e+") is passed over and adds nothing.
// Returns the position past the number, or nullptr when p holds none.
// Never reads past end.
const char* scan_decimal(const char* p, const char* end, decimal_number* number);

// The shape nearly every coordinate has: [sign] up to seven digits, and a
// point with up to seven decimals, each part inside one word. The words are
// kept as read (first byte lowest) for value_of_leading_digits, or to be copied.
struct word_decimal {
    bool negative = false;
    std::uint64_t integer_word = 0;   // starts with the digits before the point
    std::uint64_t fraction_word = 0;  // starts with the digits after it
    int integer_digits = 0;
    int fraction_digits = 0;
};

// Reads a number of that shape at p inside the text [begin, end), eight bytes
// at a time (it may look at any byte of the text, never outside). Returns the
// position past it, or nullptr for any other shape (more digits, an exponent,
// no digit), which the full reader then takes from the start. Inline: every
// coordinate passes here, from two files.
inline const char* scan_word_decimal(const char* begin, const char* p, const char* end, word_decimal* number) {
    number->negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    number->integer_word = load_word_before(begin, p, end);
    number->integer_digits = leading_digits_in_word(number->integer_word);
    if (number->integer_digits == 8) return nullptr;
    p += number->integer_digits;
    number->fraction_word = 0;
    number->fraction_digits = 0;
    if (p < end && *p == '.') {
        ++p;
        number->fraction_word = load_word_before(begin, p, end);
        number->fraction_digits = leading_digits_in_word(number->fraction_word);
        if (number->fraction_digits == 8) return nullptr;
        p += number->fraction_digits;
    }
    if (number->integer_digits + number->fraction_digits == 0) return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) return nullptr;
    return p;
}

}  // namespace objmap
