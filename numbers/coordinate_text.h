#pragma once
// Reading a coordinate straight into the text its vertex record writes.
#include <cstdint>

#include "numbers/powers_of_ten.h"

namespace objmap {

// Below 2^16 the float of a short decimal is close enough to it that the
// decimal's own hundredths are the float's, except near a halfway point.
constexpr std::uint32_t rounding_integer_limit = 65536;

// The first digits of a value, those above its last `count` (1 to 5):
// divisions by constants, which compilers make multiplications. Six decimals,
// the most common, first.
inline std::uint32_t drop_last_digits(std::uint32_t value, int count) {
    if (count == 4) return value / 10000;
    if (count == 5) return value / 100000;
    if (count == 3) return value / 1000;
    return count == 2 ? value / 100 : value / 10;
}

// Whether d = integer + fraction / 10^q (integer below
// rounding_integer_limit, 3 <= q <= 7 decimals, fraction below 10^q) is far
// enough from the halfway point between two hundredths that its rounding to
// hundredths, half away from zero, is surely that of the float nearest to d,
// which format_coordinate writes. The fraction is given by what decides:
// twice its rest past the first two decimals, and their unit 10^(q-2).
//
// Why it is the same: the float f is d correctly rounded; d is 0 or at least
// 1e-7, so f is normal and |f - d| <= half an ulp <= |d| 2^-24.
// format_coordinate rounds f's exact value half away from zero (its rounding
// to 17 digits first can't matter below 2^24), so it writes d's rounding unless
// a halfway point B = (k + 1/2) / 100 lies on f or between d and f, which needs
// |d - B| <= |d| 2^-24. With q <= 2, d is whole hundredths: |d - B| >= 0.005,
// more than 2^16 2^-24. With q >= 3, u = 10^(q-2) and r the decimals past the
// first two (r < u), the nearest B is at r = u / 2: |d - B| = |2r - u| / (2 10^q),
// and since |d| 10^q < (I + 1) 10^q, |2r - u| 2^23 > (I + 1) 10^q is enough,
// and is what is asked. 32-bit arithmetic: the product is one 32 x 32 -> 64
// bit multiplication on 32-bit targets.
inline bool is_clear_of_halfway(std::uint32_t integer, std::uint32_t twice_rest, std::uint32_t unit, int q) {
    const std::uint32_t distance = twice_rest >= unit ? twice_rest - unit : unit - twice_rest;
    return (std::uint64_t{distance} << 23) > std::uint64_t{integer + 1} * static_cast<std::uint32_t>(powers_of_ten[q]);
}

// is_clear_of_halfway without arithmetic, for an integer of at most four
// digits and q >= 3 decimals: true when the third decimal is neither 4 nor 5.
// The rest past the first two decimals is then at least a fifth of their unit
// from the halfway point, |2r - u| >= 2 x 10^(q-3), and 2 x 10^(q-3) x 2^23 >
// (I + 1) x 10^q for every I below 10^4; d rounds up when that decimal is 6 or more.
inline bool is_clear_by_third_decimal(char third_decimal) {
    static_assert((std::uint64_t{1} << 24) > std::uint64_t{10000} * 1000, "the margin of four integer digits");
    return static_cast<unsigned char>(third_decimal - '4') > 1;
}

// The hundredths of d = integer + fraction / 10^q, as is_clear_of_halfway
// asks, rounded half away from zero into *cents (100 when the rounding
// carries into the integer); false when d is too near a halfway point.
inline bool round_to_hundredths(std::uint32_t integer, std::uint32_t fraction, int q, std::uint32_t* cents) {
    if (q < 3) {
        *cents = q == 2 ? fraction : fraction * 10;  // 0 without decimals
        return true;
    }
    const std::uint32_t unit = static_cast<std::uint32_t>(powers_of_ten[q - 2]);
    std::uint32_t kept = drop_last_digits(fraction, q - 2);
    const std::uint32_t twice_rest = (fraction - kept * unit) * 2;
    if (!is_clear_of_halfway(integer, twice_rest, unit, q)) return false;
    if (twice_rest >= unit) ++kept;
    *cents = kept;
    return true;
}

// Reads one coordinate at p inside the text [begin, end), as read_coordinate_in
// does, and writes at out the text format_coordinate writes for the value read
// (out needs coordinate_text_capacity bytes; those past the text may be written
// too), storing the text's end in *text_end. Returns the position past the
// number, or nullptr when p holds none.
const char* read_coordinate_text(const char* begin, const char* p, const char* end, char* out, char** text_end);

}  // namespace objmap
