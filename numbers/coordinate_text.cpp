#include "numbers/coordinate_text.h"

#include <cstdint>

#include "numbers/decimal_scan.h"
#include "numbers/number_format.h"
#include "numbers/number_reader.h"
#include "numbers/powers_of_ten.h"
#include "numbers/text_scan.h"

namespace objmap {

namespace {

// Below 2^16 the float of a short decimal is close enough to it that the
// decimal's own hundredths are the float's, except near a halfway point.
constexpr std::uint32_t integer_limit = 65536;

// Writes the text of a word-shaped decimal d = I + F / 10^q (I its integer
// digits, F its q decimals) rounded to hundredths half away from zero, when
// that is surely the text format_coordinate writes for the float that
// read_coordinate gives for d; returns nullptr, having written nothing, when
// that isn't certain.
//
// Why it is the same: the float f is d correctly rounded; d is 0 or at least
// 1e-7, so f is normal and |f - d| <= half an ulp <= |d| 2^-24.
// format_coordinate rounds f's exact value half away from zero (its rounding
// to 17 digits first can't matter below 2^24), so it writes d's rounding unless
// a halfway point B = (k + 1/2) / 100 lies on f or between d and f, which needs
// |d - B| <= |d| 2^-24. With q <= 2, d is whole hundredths: |d - B| >= 0.005,
// more than 2^16 2^-24. With q >= 3, u = 10^(q-2) and r the decimals past the
// first two (r < u), the nearest B is at r = u / 2: |d - B| = |2r - u| / (2 10^q),
// and since |d| 10^q < (I + 1) 10^q, |2r - u| 2^23 > (I + 1) 10^q is enough;
// twice that margin is asked.
char* write_rounded_text(const word_decimal& number, char* out) {
    const int n = number.integer_digits;
    const int q = number.fraction_digits;
    const std::uint32_t integer = n != 0 ? value_of_leading_digits(number.integer_word, n) : 0;
    if (integer >= integer_limit) return nullptr;
    // The first two decimals, 0 for those the text doesn't have.
    const std::uint64_t fraction_digit_values = number.fraction_word & 0x0f0f;
    std::uint32_t cents = q >= 2   ? static_cast<std::uint32_t>(fraction_digit_values & 0xff) * 10 +
                                       static_cast<std::uint32_t>(fraction_digit_values >> 8)
                          : q == 1 ? static_cast<std::uint32_t>(fraction_digit_values & 0xff) * 10
                                   : 0;
    if (q >= 3) {
        // Below 2 10^5 each: 32 bits hold them.
        // Read as 32 bits: the products below are then one 32 x 32 -> 64 bit
        // multiplication on 32-bit targets.
        const std::uint32_t unit = static_cast<std::uint32_t>(powers_of_ten[q - 2]);
        const std::uint32_t twice_rest = value_of_leading_digits(number.fraction_word >> 16, q - 2) * 2;
        const std::uint32_t distance = twice_rest >= unit ? twice_rest - unit : unit - twice_rest;
        if ((std::uint64_t{distance} << 22) <=
            std::uint64_t{integer + 1} * static_cast<std::uint32_t>(powers_of_ten[q])) {
            return nullptr;
        }
        if (twice_rest >= unit) ++cents;
    }
    // The integer digits are copied as they stand unless they have leading
    // zeros or the rounding carries into them.
    if (cents == 100 || (n > 1 && (number.integer_word & 0xff) == '0')) {
        return format_hundredths(number.negative, std::uint64_t{integer} * 100 + cents, out);
    }
    if (number.negative) *out++ = '-';
    if (n == 0) {
        *out++ = '0';
    } else {
        store_eight_bytes(number.integer_word, out);
        out += n;
    }
    out[0] = '.';
    out[1] = static_cast<char>('0' + cents / 10);
    out[2] = static_cast<char>('0' + cents % 10);
    return out + 3;
}

}  // namespace

const char* read_coordinate_text(const char* begin, const char* p, const char* end, char* out, char** text_end) {
    word_decimal number;
    const char* after = scan_word_decimal(begin, p, end, &number);
    if (after != nullptr) {
        char* written = write_rounded_text(number, out);
        if (written != nullptr) {
            *text_end = written;
            return after;
        }
    }
    float value;
    after = read_coordinate_in(begin, p, end, &value);
    if (after != nullptr) *text_end = format_coordinate(value, out);
    return after;
}

}  // namespace objmap
