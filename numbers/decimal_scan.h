#pragma once
// Reading a number: its characters read once, into the one record that the
// fast conversions and the exact one all take.
#include <cstdint>

#include "numbers/powers_of_ten.h"
#include "numbers/text_scan.h"

// Marks a function few calls reach: kept out of line and apart, it leaves
// the usual path of its callers their registers.
#if defined(__GNUC__)
#define OBJMAP_COLD __attribute__((noinline, cold))
#else
#define OBJMAP_COLD
#endif

namespace objmap {

// Significant digits the fast conversions take: 10^19 - 1 < 2^64.
constexpr int fast_digit_limit = 19;

// A decimal number as its text gives it: value = (integer_value *
// 10^fraction_digits + fraction_value) * 10^exponent. scan_decimal writes
// every field.
struct decimal_number {
    bool negative;
    // More than fast_digit_limit significant digits: the values below can't
    // hold them, and only the exact conversion takes the number, from its
    // digits where they stand.
    bool cut;
    // The digits before the point and those after it, each as an integer
    // (leading zeros drop out); together they have at most
    // fast_digit_limit significant digits unless cut.
    std::uint64_t integer_value;
    std::uint64_t fraction_value;
    // The exponent literal (saturated far beyond any float's range) less the
    // digits after the point: the exponent of the last digit.
    std::int32_t exponent;
    // The digits before and after the point, where they stand in the text.
    const char* integer;
    int integer_digits;
    const char* fraction;
    int fraction_digits;
    // Past the number.
    const char* end;
};

// Largest exponent literal kept as it stands; larger ones saturate here, which
// already puts any number a line can hold far outside single precision.
constexpr std::int32_t exponent_literal_limit = 1000000;

// The rest of a number whose first word of integer digits (in_fraction
// false) or of digits after the point held eight digits: p stands past those
// eight, and number holds what was read up to there. Returns the whole. Out
// of line, and by value, so the record of the usual number stays in
// registers: few numbers are that long.
OBJMAP_COLD decimal_number scan_long_decimal(const char* begin, const char* p, const char* end,
                                             decimal_number number, bool in_fraction);

// Reads the exponent literal at p (on its 'e' or 'E') into *literal; returns
// the position past it. Digits are optional ("1e", "1e+" give 0).
OBJMAP_COLD const char* scan_exponent(const char* p, const char* end, std::int32_t* literal);

// Reads a number at p inside the text [begin, end): optional sign, digits
// with at most one '.', at least one digit, then an optional exponent: e or
// E, optional sign, digits. Eight bytes at a time; it may look at any byte of
// the text, never outside. False, with number partly written, when p holds no
// number. Inline: every coordinate passes here, and the usual one (up to
// seven digits either side of the point) takes one word a side.
inline bool scan_decimal(const char* begin, const char* p, const char* end, decimal_number* number) {
    number->negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    number->cut = false;
    number->integer = p;
    const std::uint64_t integer_word = load_word_before(begin, p, end);
    const int integer_digits = leading_digits_in_word(integer_word);
    number->integer_value = integer_digits != 0 ? value_of_leading_digits(integer_word, integer_digits) : 0;
    if (integer_digits == 8) {
        number->fraction_value = 0;
        number->integer_digits = 8;
        number->fraction = p + 8;
        number->fraction_digits = 0;
        number->exponent = 0;
        number->end = p + 8;
        *number = scan_long_decimal(begin, p + 8, end, *number, false);
        return true;
    }
    p += integer_digits;
    number->integer_digits = integer_digits;
    number->fraction = p;
    number->fraction_value = 0;
    int fraction_digits = 0;
    if (p < end && *p == '.') {
        ++p;
        number->fraction = p;
        const std::uint64_t fraction_word = load_word_before(begin, p, end);
        fraction_digits = leading_digits_in_word(fraction_word);
        if (fraction_digits != 0) number->fraction_value = value_of_leading_digits(fraction_word, fraction_digits);
        if (fraction_digits == 8) {
            number->fraction_digits = 8;
            number->exponent = -8;
            number->end = p + 8;
            *number = scan_long_decimal(begin, p + 8, end, *number, true);
            return true;
        }
        p += fraction_digits;
    }
    if (integer_digits + fraction_digits == 0) return false;
    number->fraction_digits = fraction_digits;
    number->exponent = -fraction_digits;
    if (p < end && (*p == 'e' || *p == 'E')) {
        std::int32_t literal;
        p = scan_exponent(p, end, &literal);
        number->exponent += literal;
    }
    number->end = p;
    return true;
}

}  // namespace objmap
