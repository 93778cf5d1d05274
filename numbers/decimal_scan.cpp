#include "numbers/decimal_scan.h"

namespace objmap {

namespace {

// How many significant digits a value has (at most fast_digit_limit); none for 0.
int significant_digits_of(std::uint64_t value) {
    int count = 0;
    while (count < fast_digit_limit && value >= powers_of_ten[count]) ++count;
    return count;
}

// Adds the digits at p to *value, up to the first byte that is none, and
// returns their end. *significant counts the significant digits of the
// number so far: eight digits at a time while they stay within
// fast_digit_limit, one at a time once they may not, and past it the number
// is cut.
const char* add_digits(const char* begin, const char* p, const char* end, std::uint64_t* value, int* significant,
                       bool* cut) {
    for (;;) {
        const std::uint64_t word = load_word_before(begin, p, end);
        const int run = leading_digits_in_word(word);
        if (run == 0) return p;
        if (*significant + run <= fast_digit_limit) {
            *value = *value * powers_of_ten[run] + value_of_leading_digits(word, run);
            *significant = *significant != 0 ? *significant + run : significant_digits_of(*value);
        } else {
            for (int i = 0; i < run; ++i) {
                const unsigned digit = static_cast<unsigned>(word >> (8 * i)) & 0x0f;
                if (*significant == 0 && digit == 0) continue;  // a leading zero
                if (*significant < fast_digit_limit) {
                    *value = *value * 10 + digit;
                    ++*significant;
                } else {
                    *cut = true;
                }
            }
        }
        p += run;
        if (run < 8) return p;
    }
}

// Reads the exponent literal at p (on its 'e' or 'E') into *literal; returns
// the position past it. Digits are optional ("1e", "1e+" give 0).
const char* scan_exponent(const char* p, const char* end, std::int32_t* literal) {
    ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::int32_t magnitude = 0;
    for (; p < end && is_digit(*p); ++p) {
        if (magnitude < exponent_literal_limit) magnitude = magnitude * 10 + (*p - '0');
    }
    if (magnitude > exponent_literal_limit) magnitude = exponent_literal_limit;
    *literal = negative ? -magnitude : magnitude;
    return p;
}

}  // namespace

void finish_decimal(const char* begin, const char* end, decimal_shape shape, decimal_number* number) {
    if (shape == decimal_shape::usual) {
        number->exponent = -number->fraction_digits;
        return;
    }
    const char* p = number->end;
    int significant = significant_digits_of(number->integer_value);
    if (number->integer_digits == 8) {
        // The first word held eight integer digits: there may be more.
        p = add_digits(begin, p, end, &number->integer_value, &significant, &number->cut);
        number->integer_digits = static_cast<int>(p - number->integer);
        if (p < end && *p == '.') {
            const char* fraction = ++p;
            p = add_digits(begin, p, end, &number->fraction_value, &significant, &number->cut);
            number->fraction_digits = static_cast<int>(p - fraction);
        }
    } else if (number->fraction_digits == 8) {
        // The first word after the point held eight digits.
        const char* fraction = p - 8;
        significant = significant != 0 ? significant + 8 : significant_digits_of(number->fraction_value);
        p = add_digits(begin, p, end, &number->fraction_value, &significant, &number->cut);
        number->fraction_digits = static_cast<int>(p - fraction);
    }
    number->exponent = -number->fraction_digits;
    if (p < end && (*p == 'e' || *p == 'E')) {
        std::int32_t literal;
        p = scan_exponent(p, end, &literal);
        number->exponent += literal;
    }
    number->end = p;
}

}  // namespace objmap
