#include "numbers/number_reader.h"

#include <limits>

#include "numbers/decimal_scan.h"
#include "numbers/decimal_to_float.h"
#include "numbers/decimal_to_float_exact.h"
#include "numbers/powers_of_ten.h"
#include "numbers/text_scan.h"

namespace objmap {

namespace {

// Digits a uint64 takes without any overflow check: 10^19 - 1 < 2^64.
constexpr int unchecked_digits = 19;

// The shape exporters write: [sign] digits [. digits], at most 19 digits in all
// and no exponent. Stores the value and returns the position past the number,
// or nullptr, having stored nothing, for any other shape (or no number), which
// the full reader then takes from the start. Gives what the full reader gives:
// the digits form the exact value m / 10^f, and convert_decimal_fast rounds it.
const char* read_short_decimal(const char* begin, const char* p, const char* end, float* value) {
    decimal_number number;
    if (p < end && (*p == '+' || *p == '-')) {
        number.negative = *p == '-';
        ++p;
    }
    std::uint64_t mantissa = 0;
    int digits = read_digits(begin, p, end, unchecked_digits, &mantissa);
    p += digits;
    bool point = false;
    int fraction_digits = 0;
    if (p < end && *p == '.' && digits < unchecked_digits) {
        point = true;
        ++p;
        std::uint64_t fraction = 0;
        fraction_digits = read_digits(begin, p, end, unchecked_digits - digits, &fraction);
        p += fraction_digits;
        mantissa = mantissa * powers_of_ten[fraction_digits] + fraction;
        digits += fraction_digits;
    }
    if (digits == 0) return nullptr;
    // More digits than were taken, an exponent, or a point not yet reached: not this shape.
    if (p < end && (is_digit(*p) || *p == 'e' || *p == 'E' || (*p == '.' && !point))) return nullptr;
    number.mantissa = mantissa;
    number.digit_count = digits;  // leading zeros included: still exact below 10^19
    number.exponent = -fraction_digits;
    return convert_decimal_fast(number, value) ? p : nullptr;
}

}  // namespace

const char* read_coordinate(const char* p, const char* end, float* value) {
    return read_coordinate_in(p, p, end, value);
}

const char* read_index(const char* p, const char* end, std::int64_t* value) {
    return read_index_in(p, p, end, value);
}

const char* read_coordinate_in(const char* begin, const char* p, const char* end, float* value) {
    word_decimal word;
    const char* after = scan_word_decimal(begin, p, end, &word);
    if (after != nullptr && convert_word_decimal(word, value)) return after;
    after = read_short_decimal(begin, p, end, value);
    if (after != nullptr) return after;
    decimal_number number;
    after = scan_decimal(p, end, &number);
    if (after == nullptr) return nullptr;
    if (!convert_decimal_fast(number, value)) {
        *value = convert_decimal_exact(number.negative, number.mantissa_begin, number.mantissa_end,
                                       number.explicit_exponent);
    }
    return after;
}

const char* read_index_in(const char* begin, const char* p, const char* end, std::int64_t* value) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p >= end || !is_digit(*p)) return nullptr;
    // Accumulate the magnitude as unsigned: the first 18 digits can't pass 2^63,
    // and past 2^63 it only saturates.
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    p += read_digits(begin, p, end, unchecked_digits - 1, &magnitude);
    for (; p < end && is_digit(*p); ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        if (magnitude > limit / 10 || magnitude * 10 > limit - digit) {
            magnitude = limit + 1;  // saturated, and it stays so
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    if (negative) {
        *value = magnitude >= limit ? std::numeric_limits<std::int64_t>::min()
                                    : -static_cast<std::int64_t>(magnitude);
    } else {
        *value = magnitude >= limit ? std::numeric_limits<std::int64_t>::max()
                                    : static_cast<std::int64_t>(magnitude);
    }
    return p;
}

}  // namespace objmap
