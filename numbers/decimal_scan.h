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
// every field; start_decimal all but the exponent.
struct decimal_number {
    bool negative;
    // More than fast_digit_limit significant digits: the values below can't
    // hold them, and only the exact conversion takes the number, from its
    // digits where they stand.
    bool cut;
    // The digits before the point, where they stand, their count and their
    // value as an integer (leading zeros drop out); with those after the
    // point, at most fast_digit_limit significant digits unless cut.
    const char* integer;
    int integer_digits;
    std::uint64_t integer_value;
    // The count and value of the digits after the point, which stand right
    // after it.
    int fraction_digits;
    std::uint64_t fraction_value;
    // The exponent literal (saturated far beyond any float's range) less the
    // digits after the point: the exponent of the last digit.
    std::int32_t exponent;
    // Past the number.
    const char* end;
};

// Largest exponent literal kept as it stands; larger ones saturate here, which
// already puts any number a line can hold far outside single precision.
constexpr std::int32_t exponent_literal_limit = 1000000;

// How a number's start reads: no number, the usual shape (up to seven
// digits either side of the point, no exponent: read whole), or longer, for
// finish_decimal to read on.
enum class decimal_shape { none, usual, longer };

// The number scan's two steps: start_decimal reads the start of a number,
// the whole of it when it has the usual shape, and finish_decimal reads on
// from where it stopped; scan_decimal is the two in turn.

// Completes the record of a number whose start read usual (its exponent)
// or longer (the rest of it). Out of line: few numbers need it.
OBJMAP_COLD void finish_decimal(const char* begin, const char* end, decimal_shape shape, decimal_number* number);

// Reads the start of a number at p inside the text [begin, end), eight bytes
// at a time (it may look at any byte of the text, never outside): the whole
// number when it has the usual shape. Inline: every coordinate passes here.
inline decimal_shape start_decimal(const char* begin, const char* p, const char* end, decimal_number* number) {
    number->negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    number->cut = false;
    number->integer = p;
    const std::uint64_t integer_word = load_word_before(begin, p, end);
    const int integer_digits = leading_digits_in_word(integer_word);
    // Up to four digits, most coordinates' integer parts, in 32-bit arithmetic.
    number->integer_value =
        integer_digits == 0   ? 0
        : integer_digits <= 4 ? value_of_up_to_four_digits(static_cast<std::uint32_t>(integer_word), integer_digits)
                              : value_of_leading_digits(integer_word, integer_digits);
    number->integer_digits = integer_digits;
    number->fraction_value = 0;
    number->fraction_digits = 0;
    if (integer_digits == 8) {
        number->end = p + 8;
        return decimal_shape::longer;
    }
    p += integer_digits;
    int fraction_digits = 0;
    if (p < end && *p == '.') {
        ++p;
        const std::uint64_t fraction_word = load_word_before(begin, p, end);
        fraction_digits = leading_digits_in_word(fraction_word);
        if (fraction_digits != 0) number->fraction_value = value_of_leading_digits(fraction_word, fraction_digits);
        number->fraction_digits = fraction_digits;
        if (fraction_digits == 8) {
            number->end = p + 8;
            return decimal_shape::longer;
        }
        p += fraction_digits;
    }
    if (integer_digits + fraction_digits == 0) return decimal_shape::none;
    number->end = p;
    return p < end && (*p == 'e' || *p == 'E') ? decimal_shape::longer : decimal_shape::usual;
}

// Reads a number at p inside the text [begin, end): optional sign, digits
// with at most one '.', at least one digit, then an optional exponent: e or
// E, optional sign, digits ("1e", "1e+" are read and add nothing). False,
// with number partly written, when p holds no number.
inline bool scan_decimal(const char* begin, const char* p, const char* end, decimal_number* number) {
    const decimal_shape shape = start_decimal(begin, p, end, number);
    if (shape == decimal_shape::none) return false;
    if (shape == decimal_shape::usual) {
        number->exponent = -number->fraction_digits;
    } else {
        finish_decimal(begin, end, shape, number);
    }
    return true;
}

}  // namespace objmap
