#pragma once
// The exact reader: a decimal number of any length turned into the nearest
// single-precision value by big-integer arithmetic. Slow, and always right;
// the fast path falls back to it and the tests hold the fast path against it.
#include <cstdint>

namespace objmap {

// Converts the mantissa characters [begin, end) (digits with at most one '.')
// times 10^explicit_exponent, with the given sign: ties to even, overflow to
// infinity of the sign, underflow to zero of the sign. Allocates nothing.
float convert_decimal_exact(bool negative, const char* begin, const char* end,
                            std::int32_t explicit_exponent);

}  // namespace objmap
