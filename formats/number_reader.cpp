/*
 * Reads one number from the front of [p, end) and returns where its text stops, so reading can go
 * on from there. When no number starts at p the result is nullptr and *value stays as it was.
 */
#include "formats/number_reader.h"

#include <limits>

#include "formats/decimal_scan.h"
#include "formats/decimal_to_float.h"
#include "formats/decimal_to_float_exact.h"
#include "formats/text_scan.h"

namespace objmap {

const char* read_coordinate(const char* p, const char* end, float* value) {
    decimal_number number;
    const char* after = scan_decimal(p, end, &number);
    if (after == nullptr) return nullptr;
    if (!convert_decimal_fast(number, value)) {
        *value = convert_decimal_exact(number.negative, number.mantissa_begin, number.mantissa_end,
                                       number.explicit_exponent);
    }
    return after;
}

const char* read_index(const char* p, const char* end, std::int64_t* value) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // A sign needs a digit right after it: "-" or "+/" is no number.
    if (p >= end || !is_digit(*p)) return nullptr;
    // Accumulate the magnitude as unsigned; past 2^63 it only saturates.
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    for (; p < end && is_digit(*p); ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        // Tested before multiplying, so nothing wraps: after 922337203685477580 a digit 8 still
        // gives exactly 2^63, while a 9 saturates.
        if (magnitude > limit / 10 || magnitude * 10 > limit - digit) {
            magnitude = limit + 1;  // saturated, and it stays so
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    // 2^63 doesn't fit a signed value, so it can't be cast and negated: it and the saturated value
    // go straight to the limit on their side.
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
