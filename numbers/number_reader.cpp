/*
 * Reads a coordinate or a 64-bit index at p and returns the position past it, or nullptr with
 * *value untouched if none is there; coordinates are scanned, then converted, while indices
 * accumulate here and clamp to the int64 range.
 */
#include "numbers/number_reader.h"

#include <limits>

#include "numbers/decimal_scan.h"
#include "numbers/decimal_to_float.h"
#include "numbers/text_scan.h"

namespace objmap {

namespace {

// Digits a uint64 takes without any overflow check: 10^19 - 1 < 2^64.
constexpr int unchecked_digits = 19;

}  // namespace

const char* read_coordinate_in(const char* begin, const char* p, const char* end, float* value) {
    decimal_number number;
    if (!scan_decimal(begin, p, end, &number)) return nullptr;
    *value = convert_decimal(number);
    return number.end;
}

const char* read_index_in(const char* begin, const char* p, const char* end, std::int64_t* value) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // A sign without a digit after it is no index.
    if (p >= end || !is_digit(*p)) return nullptr;
    // Accumulate the magnitude as unsigned: the first 18 digits can't pass 2^63,
    // and past 2^63 it only saturates.
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    p += read_digits(begin, p, end, unchecked_digits - 1, &magnitude);
    // Runs on after saturation, so the returned position is past every digit.
    for (; p < end && is_digit(*p); ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        // Tested before multiplying, so nothing wraps: after 922337203685477580, an 8 gives
        // exactly 2^63 and a 9 saturates.
        if (magnitude > limit / 10 || magnitude * 10 > limit - digit) {
            magnitude = limit + 1;  // saturated, and it stays so
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    // A magnitude of 2^63 is clamped before the cast, as int64 can't hold it; negated, it is
    // exactly the minimum.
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
