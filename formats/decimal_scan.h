#pragma once
// First stage of reading a coordinate: the characters of one decimal number
// gathered into a plain record, with no conversion yet.
#include <cstdint>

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

}  // namespace objmap
