#pragma once
// A single-precision value taken apart into sign, integer mantissa and binary
// exponent, for the coordinate formatters.
#include <cstdint>
#include <cstring>

namespace objmap {

struct float_parts {
    bool negative;
    bool finite;              // false for infinities and NaN
    bool infinite;
    std::uint32_t mantissa;   // value = mantissa * 2^binary_exponent, exactly, when finite
    int binary_exponent;
};

inline float_parts split_float(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased_exponent = static_cast<int>((bits >> 23) & 0xff);
    const std::uint32_t fraction = bits & 0x7fffff;
    float_parts parts;
    parts.negative = (bits >> 31) != 0;
    parts.finite = biased_exponent != 0xff;
    parts.infinite = !parts.finite && fraction == 0;
    parts.mantissa = biased_exponent == 0 ? fraction : (fraction | 0x800000u);
    parts.binary_exponent = (biased_exponent == 0 ? 1 : biased_exponent) - 150;
    return parts;
}

// The text of a value that isn't finite, without its sign.
inline const char* special_text(const float_parts& parts) {
    return parts.infinite ? "1.#J" : "1.#R";
}

}  // namespace objmap
