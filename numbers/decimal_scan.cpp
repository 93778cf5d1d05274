#include "numbers/decimal_scan.h"

#include "numbers/text_scan.h"

namespace objmap {

namespace {

constexpr int exact_mantissa_digits = 19;

// Adds one digit to the significant digits; leading zeros only move the point.
inline void add_digit(decimal_number* number, int digit, bool in_fraction) {
    if (number->digit_count == 0 && digit == 0) {
        if (in_fraction) --number->exponent;
        return;
    }
    if (number->digit_count < exact_mantissa_digits) {
        number->mantissa = number->mantissa * 10 + static_cast<unsigned>(digit);
        if (in_fraction) --number->exponent;
    } else if (!in_fraction) {
        ++number->exponent;
    }
    ++number->digit_count;
}

const char* scan_exponent(const char* p, const char* end, std::int32_t* value) {
    // p stands on 'e' or 'E'.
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
    *value = negative ? -magnitude : magnitude;
    return p;
}

}  // namespace

const char* scan_decimal(const char* p, const char* end, decimal_number* number) {
    *number = decimal_number{};
    if (p < end && (*p == '+' || *p == '-')) {
        number->negative = *p == '-';
        ++p;
    }
    number->mantissa_begin = p;
    bool any_digit = false;
    for (; p < end && is_digit(*p); ++p) {
        add_digit(number, *p - '0', false);
        any_digit = true;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && is_digit(*p); ++p) {
            add_digit(number, *p - '0', true);
            any_digit = true;
        }
    }
    if (!any_digit) return nullptr;
    number->mantissa_end = p;
    if (p < end && (*p == 'e' || *p == 'E')) {
        p = scan_exponent(p, end, &number->explicit_exponent);
        number->exponent += number->explicit_exponent;
    }
    return p;
}

}  // namespace objmap
