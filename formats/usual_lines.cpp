#include "formats/usual_lines.h"

#include <cstdint>
#include <cstring>

#include "numbers/coordinate_text.h"
#include "numbers/text_scan.h"

namespace objmap {

namespace {

// Writes the text of the usual coordinate at *at to out, as format_coordinate
// writes its float, and returns its end; moves *at past the number. nullptr
// when the number isn't of the usual shape or is too near a halfway point.
// The text is the number's own up to its second decimal, one hundredth more
// when the rest rounds up (round_to_hundredths' rule, without its division).
inline char* write_usual_coordinate(const char** at, char* out) {
    const char* start = *at;
    const char* p = start + (*start == '-' ? 1 : 0);
    const std::uint64_t integer_word = load_eight_bytes(p);
    const int n = leading_digits_in_word(integer_word);
    if (n == 0 || n > 4 || p[n] != '.' || (n > 1 && (integer_word & 0xff) == '0')) return nullptr;
    const char* fraction = p + n + 1;
    const std::uint64_t fraction_word = load_eight_bytes(fraction);
    const int q = leading_digits_in_word(fraction_word);
    if (q < 2 || q == 8) return nullptr;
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

}  // namespace objmap
