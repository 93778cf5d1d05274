#include "numbers/coordinate_text.h"

#include <cstdint>

#include "numbers/decimal_scan.h"
#include "numbers/decimal_to_float.h"
#include "numbers/number_format.h"
#include "numbers/powers_of_ten.h"
#include "numbers/text_scan.h"

namespace objmap {

namespace {

// Copies what start_decimal wrote, field by field, for finish_decimal to go
// on with: a copy of the whole at once, like a call taking its address,
// keeps a record out of registers.
inline void copy_started_decimal(const decimal_number& from, decimal_number* to) {
    to->negative = from.negative;
    to->cut = from.cut;
    to->integer = from.integer;
    to->integer_digits = from.integer_digits;
    to->integer_value = from.integer_value;
    to->fraction_digits = from.fraction_digits;
    to->fraction_value = from.fraction_value;
    to->end = from.end;
}

// Writes the text of a decimal of the usual shape, d = I + F / 10^q (I its
// n <= 7 integer digits, F its q <= 7 decimals, no exponent), rounded to
// hundredths half away from zero, when that is surely the text
// format_coordinate writes for the float that read_coordinate_in gives for d;
// returns nullptr, having written nothing, when that isn't certain. The
// integer digits are copied from the text [begin, end) as they stand
// (round_to_hundredths says why it is the same).
char* write_rounded_text(const char* begin, const char* end, const decimal_number& number, char* out) {
    const int n = number.integer_digits;
    const int q = number.fraction_digits;
    // Seven digits at most: the low 32 bits hold the value (one comparison
    // on 32-bit targets).
    const std::uint32_t integer = static_cast<std::uint32_t>(number.integer_value);
    if (integer >= rounding_integer_limit) return nullptr;
    // The integer digits as they stand, taken before anything is written:
    // the same eight bytes the scan took, which the compiler then keeps.
    const std::uint64_t integer_text = load_word_before(begin, number.integer, end);
    std::uint32_t cents;
    if (!round_to_hundredths(integer, static_cast<std::uint32_t>(number.fraction_value), q, &cents)) return nullptr;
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
    finish_decimal(begin, end, shape, number);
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
