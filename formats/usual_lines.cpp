#include "formats/usual_lines.h"

#include <cstdint>
#include <cstring>

#include "formats/usual_coordinate.h"
#include "numbers/coordinate_text.h"
#include "numbers/decimal_to_float.h"
#include "numbers/text_scan.h"

namespace objmap {

namespace {

// Reads the usual coordinate at *at into the float nearest to it, as
// read_coordinate_in does, and moves *at past it. False, having stored
// nothing, when the number isn't of the usual shape, or in the rare case
// where rounding through a double can't be sure. Inlined each time, as the
// text's writing is: called, it took a tenth more instructions.
[[gnu::always_inline]] inline bool read_usual_coordinate(const char** at, float* value) {
    usual_coordinate number;
    if (!scan_usual_coordinate(*at, &number)) return false;
    const int q = number.fraction_digits;
    const std::uint32_t integer =
        value_of_up_to_four_digits(static_cast<std::uint32_t>(number.integer_word), number.integer_digits);
    // All the digits as one integer, below 10^11 < 2^53, and 10^q: both exact
    // doubles, so the division rounds once.
    const std::uint64_t digits = std::uint64_t{integer} * static_cast<std::uint32_t>(powers_of_ten[q]) +
                                 value_of_leading_digits(number.fraction_word, q);
    const double wide = static_cast<double>(static_cast<std::int64_t>(digits)) / exact_power_of_ten(q);
    if (!narrow_to_float(wide, **at == '-', value)) return false;
    *at = number.fraction + q;
    return true;
}

// Writes the text of the usual coordinate at *at to out, as format_coordinate
// writes its float, and returns its end; moves *at past the number. nullptr
// when the number isn't of the usual shape with two decimals or more, or is
// too near a halfway point. The text is the number's own up to its second
// decimal, one hundredth more when the rest rounds up (round_to_hundredths'
// rule, without its division).
inline char* write_usual_coordinate(const char** at, char* out) {
    const char* start = *at;
    usual_coordinate number;
    if (!scan_usual_coordinate(start, &number)) return nullptr;
    const std::uint64_t integer_word = number.integer_word;
    const int n = number.integer_digits;
    const char* fraction = number.fraction;
    const std::uint64_t fraction_word = number.fraction_word;
    const int q = number.fraction_digits;
    if (q < 2) return nullptr;
    char* end = out + (fraction + 2 - start);
    std::memcpy(out, start, 8);  // the longest usual text, "-1234.56", has eight bytes
    if (q > 2) {
        std::uint32_t rounds_up;
        if (is_clear_by_third_decimal(fraction[2])) {
            rounds_up = fraction[2] > '5' ? 1 : 0;
        } else {
            const std::uint32_t unit = static_cast<std::uint32_t>(powers_of_ten[q - 2]);
            // The rest past the first two decimals, most often four digits: 32-bit arithmetic then.
            const std::uint64_t rest_word = fraction_word >> 16;
            const std::uint32_t twice_rest =
                2 * (q <= 6 ? value_of_up_to_four_digits(static_cast<std::uint32_t>(rest_word), q - 2)
                            : value_of_leading_digits(rest_word, q - 2));
            const std::uint32_t integer = value_of_up_to_four_digits(static_cast<std::uint32_t>(integer_word), n);
            if (!is_clear_of_halfway(integer, twice_rest, unit, q)) return nullptr;
            rounds_up = twice_rest >= unit ? 1 : 0;
        }
        // Rounding up or not is as likely as not: no branch on it.
        const std::uint32_t cents = static_cast<std::uint32_t>(fraction[0] - '0') * 10 +
                                    static_cast<std::uint32_t>(fraction[1] - '0') + rounds_up;
        if (cents == 100) return nullptr;  // the carry reaches the integer digits
        const std::uint32_t tens = (cents * 205) >> 11;  // cents / 10 below 100
        end[-2] = static_cast<char>('0' + tens);
        end[-1] = static_cast<char>('0' + cents - 10 * tens);
    }
    *at = fraction + q;
    return end;
}

}  // namespace

// Both lines' fields are read one after another by name, not in a loop:
// whether a field is the last is then no branch to foretell, and no array is
// left for a hardened build's stack protector to guard on every line.

bool translate_usual_vertex_line(const mesh_line& line, held_vertex* vertex, mesh_output* output) {
    if (line.number_end < 2 || line.number_end > longest_usual_line || line.text[1] != ' ') return false;
    char* const x = start_record(output);
    if (x == nullptr) return false;
    const char* p = line.text + 2;
    char* const x_end = write_usual_coordinate(&p, x);
    if (x_end == nullptr || *p++ != ' ') return false;
    char* const y = x_end + 1;
    char* const y_end = write_usual_coordinate(&p, y);
    if (y_end == nullptr || *p++ != ' ') return false;
    char* const z = y_end + 1;
    char* const z_end = write_usual_coordinate(&p, z);
    if (z_end == nullptr || p != line.text + line.number_end) return false;
    x_end[0] = ' ';
    y_end[0] = ' ';
    // No usual text is longer than eight bytes.
    std::memcpy(vertex->text[0], x, 8);
    std::memcpy(vertex->text[1], y, 8);
    std::memcpy(vertex->text[2], z, 8);
    vertex->length[0] = static_cast<std::uint8_t>(x_end - x);
    vertex->length[1] = static_cast<std::uint8_t>(y_end - y);
    vertex->length[2] = static_cast<std::uint8_t>(z_end - z);
    finish_record(output, z_end);
    return true;
}

bool read_usual_vertex_line(const mesh_line& line, float* value) {
    if (line.number_end < 2 || line.number_end > longest_usual_line || line.text[1] != ' ') return false;
    const char* p = line.text + 2;
    float x, y, z;
    if (!read_usual_coordinate(&p, &x) || *p++ != ' ') return false;
    if (!read_usual_coordinate(&p, &y) || *p++ != ' ') return false;
    if (!read_usual_coordinate(&p, &z) || p != line.text + line.number_end) return false;
    value[0] = x;
    value[1] = y;
    value[2] = z;
    return true;
}

}  // namespace objmap
