#include "numbers/coordinate_text.h"

#include <cstdint>

#include "numbers/decimal_scan.h"
#include "numbers/decimal_to_float.h"
#include "numbers/number_format.h"
#include "numbers/powers_of_ten.h"
#include "numbers/text_scan.h"

namespace objmap {

namespace {

// Below 2^16 the float of a short decimal is close enough to it that the
// decimal's own hundredths are the float's, except near a halfway point.
constexpr std::uint32_t integer_limit = 65536;

// The first digits of a value, those above its last `count` (1 to 5):
// divisions by constants, which compilers make multiplications. Six decimals,
// the most common, first.
std::uint32_t drop_last_digits(std::uint32_t value, int count) {
    if (count == 4) return value / 10000;
    if (count == 5) return value / 100000;
    if (count == 3) return value / 1000;
    return count == 2 ? value / 100 : value / 10;
}

// Writes the text of a decimal of the usual shape, d = I + F / 10^q (I its
// n <= 7 integer digits, F its q <= 7 decimals, no exponent), rounded to
// hundredths half away from zero, when that is surely the text
// format_coordinate writes for the float that read_coordinate gives for d;
// returns nullptr, having written nothing, when that isn't certain. The
// integer digits are copied from the text [begin, end) as they stand.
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
// and is what is asked.
char* write_rounded_text(const char* begin, const char* end, const decimal_number& number, char* out) {
    const int n = number.integer_digits;
    const int q = number.fraction_digits;
    // Seven digits at most: the low 32 bits hold the value (one comparison
    // on 32-bit targets).
    const std::uint32_t integer = static_cast<std::uint32_t>(number.integer_value);
    if (integer >= integer_limit) return nullptr;
    // The integer digits as they stand, taken before anything is written:
    // the same eight bytes the scan took, which the compiler then keeps.
    const std::uint64_t integer_text = load_word_before(begin, number.integer, end);
    // 32-bit arithmetic from here: the products below are one 32 x 32 -> 64
    // bit multiplication on 32-bit targets.
    const std::uint32_t fraction = static_cast<std::uint32_t>(number.fraction_value);
    std::uint32_t cents;
    if (q >= 3) {
        const std::uint32_t unit = static_cast<std::uint32_t>(powers_of_ten[q - 2]);
        cents = drop_last_digits(fraction, q - 2);
        const std::uint32_t twice_rest = (fraction - cents * unit) * 2;
        const std::uint32_t distance = twice_rest >= unit ? twice_rest - unit : unit - twice_rest;
        if ((std::uint64_t{distance} << 23) <=
            std::uint64_t{integer + 1} * static_cast<std::uint32_t>(powers_of_ten[q])) {
            return nullptr;
        }
        if (twice_rest >= unit) ++cents;
    } else {
        cents = q == 2 ? fraction : fraction * 10;  // 0 without decimals
    }
    // The integer digits are copied as they stand unless they have leading
    // zeros or the rounding carries into them.
    if (cents == 100 || (n > 1 && (integer_text & 0xff) == '0')) {
        return format_hundredths(number.negative, std::uint64_t{integer} * 100 + cents, out);
    }
    if (number.negative) *out++ = '-';
    if (n == 0) {
        *out++ = '0';
    } else {
        store_eight_bytes(integer_text, out);
        out += n;
    }
    out[0] = '.';
    out[1] = static_cast<char>('0' + cents / 10);
    out[2] = static_cast<char>('0' + cents % 10);
    return out + 3;
}

// The text of any other number, from its float, once its record is complete.
OBJMAP_COLD char* write_text_of_value(const char* begin, const char* end, decimal_number* number,
                                      decimal_shape shape, char* out) {
    complete_decimal(begin, end, shape, number);
    return format_coordinate(convert_decimal(*number), out);
}

}  // namespace

const char* read_coordinate_text(const char* begin, const char* p, const char* end, char* out, char** text_end) {
    decimal_number number;
    const decimal_shape shape = start_decimal(begin, p, end, &number);
    if (shape == decimal_shape::none) return nullptr;
    if (shape == decimal_shape::usual) {
        char* written = write_rounded_text(begin, end, number, out);
        if (written != nullptr) {
            *text_end = written;
            return number.end;
        }
    }
    // A copy goes on, so that the usual number's record can stay in registers.
    decimal_number copy;
    copy_started_decimal(number, &copy);
    *text_end = write_text_of_value(begin, end, &copy, shape, out);
    return copy.end;
}

}  // namespace objmap
