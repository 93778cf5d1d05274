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
        const std::uint32_t unit = static_cast<std::uint32_t>(powers_of_ten[q - 2]);
        const std::uint32_t twice_rest = 2 * value_of_leading_digits(fraction_word >> 16, q - 2);
        const std::uint32_t integer = value_of_up_to_four_digits(static_cast<std::uint32_t>(integer_word), n);
        if (!is_clear_of_halfway(integer, twice_rest, unit, q)) return nullptr;
        if (twice_rest >= unit) {
            if (end[-1] != '9') {
                ++end[-1];
            } else if (end[-2] != '9') {
                end[-1] = '0';
                ++end[-2];
            } else {
                return nullptr;  // the carry reaches the integer digits
            }
        }
    }
    *at = fraction + q;
    return end;
}

// The usual literal at *at (one to seven digits, no leading zero) followed by
// one space, or when last by the end of the numbers at end: writes its
// 0-based index text at out and returns its end, moving *at past the literal
// and its space. nullptr for anything else.
inline char* write_usual_index(const char** at, const char* end, bool last, char* out) {
    const char* p = *at;
    const std::uint64_t word = load_eight_bytes(p);
    const int n = leading_digits_in_word(word);
    if (n == 0 || n == 8 || (word & 0xff) == '0') return nullptr;
    if (last ? p + n != end : p[n] != ' ') return nullptr;
    *at = p + n + 1;
    store_eight_bytes(word, out);
    // The literal's own digits less one: trailing zeros become nines, and
    // the literal 10^k loses its first digit.
    int digit = n - 1;
    while (out[digit] == '0') out[digit--] = '9';
    --out[digit];
    if (digit == 0 && out[0] == '0' && n > 1) {
        std::memmove(out, out + 1, static_cast<std::size_t>(n - 1));
        return out + n - 1;
    }
    return out + n;
}

}  // namespace

bool translate_usual_vertex_line(const mesh_line& line, held_vertex* vertex, mesh_output* output) {
    if (line.number_end < 2 || line.number_end > longest_usual_line || line.text[1] != ' ') return false;
    char* out = start_record(output);
    if (out == nullptr) return false;
    const char* p = line.text + 2;
    char* field[3];
    char* field_end[3];
    for (int i = 0; i < 3; ++i) {
        field[i] = out;
        out = write_usual_coordinate(&p, out);
        if (out == nullptr) return false;
        field_end[i] = out;
        *out++ = ' ';
        if (i < 2 && *p++ != ' ') return false;
    }
    if (p != line.text + line.number_end) return false;
    for (int i = 0; i < 3; ++i) {
        std::memcpy(vertex->text[i], field[i], 8);  // no usual text is longer
        vertex->length[i] = static_cast<std::uint8_t>(field_end[i] - field[i]);
    }
    finish_record(output, out - 1);
    return true;
}

bool translate_usual_face_line(const mesh_line& line, terrain_code code, held_face* face, mesh_output* output) {
    if (line.number_end < 2 || line.number_end > longest_usual_line || line.text[1] != ' ' || code < 0 || code > 99) return false;
    char* out = start_record(output);
    if (out == nullptr) return false;
    if (code < 10) {
        std::memcpy(out, "  0 0  3", 8);
        out[2] = static_cast<char>('0' + code);
        out += 8;
    } else {
        std::memcpy(out, "  00 0  3", 9);
        out[2] = static_cast<char>('0' + code / 10);
        out[3] = static_cast<char>('0' + code % 10);
        out += 9;
    }
    const char* end = line.text + line.number_end;
    const char* p = line.text + 2;
    char* field[3];
    char* field_end[3];
    for (int i = 0; i < 3; ++i) {
        out[0] = ' ';
        out[1] = ' ';
        field[i] = out + 2;
        out = write_usual_index(&p, end, i == 2, out + 2);
        if (out == nullptr) return false;
        field_end[i] = out;
    }
    for (int i = 0; i < 3; ++i) {
        std::memcpy(face->index[i].text, field[i], 8);  // no usual text is longer
        face->index[i].length = static_cast<std::uint8_t>(field_end[i] - field[i]);
    }
    finish_record(output, out);
    return true;
}

}  // namespace objmap
