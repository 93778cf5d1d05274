#pragma once
// The usual face line, "f" and three plain indices each after one space,
// translated straight into its record, or read straight into its indices.
// Inline: the translating pass's line walk takes it without a call, which
// saved a tenth of the instructions of its face lines.
#include <cstdint>
#include <cstring>
#include <limits>

#include "formats/mesh_line_reader.h"
#include "formats/mesh_records.h"
#include "formats/terrain_mesh_writer.h"
#include "numbers/text_scan.h"

namespace objmap {

// Bytes from a line's start that the straight ways may read (and not take),
// whatever its length: a line that take_buffered_lines gave has them.
constexpr std::size_t usual_line_reach = 80;
// The longest usual line: no usual vertex line is longer than 44 characters.
constexpr std::size_t longest_usual_line = usual_line_reach - 16;
static_assert(usual_line_reach <= line_window, "take_buffered_lines buffers a window from each line's start");

// The length of the usual literal at p, whose first eight bytes are word: one
// to seven digits, no leading zero, followed by one space, or when last by
// the end of the numbers at end; 0 for anything else.
inline int usual_literal_length(const char* p, std::uint64_t word, const char* end, bool last) {
    const int n = leading_digits_in_word(word);
    if (n == 0 || n == 8 || (word & 0xff) == '0') return 0;
    return (last ? p + n == end : p[n] == ' ') ? n : 0;
}

// Reads the usual literal at *at as write_usual_index takes it, into its
// 0-based index; false for anything else.
inline bool read_usual_index(const char** at, const char* end, bool last, std::int64_t* index) {
    const char* p = *at;
    const std::uint64_t word = load_eight_bytes(p);
    const int n = usual_literal_length(p, word, end, last);
    if (n == 0) return false;
    *at = p + n + 1;
    *index = static_cast<std::int64_t>(value_of_leading_digits(word, n)) - 1;
    return true;
}

// The usual literal at *at (one to seven digits, no leading zero) followed by
// one space, or when last by the end of the numbers at end: writes its
// 0-based index text at out and returns its end, moving *at past the literal
// and its space. nullptr for anything else.
inline char* write_usual_index(const char** at, const char* end, bool last, char* out) {
    const char* p = *at;
    const std::uint64_t word = load_eight_bytes(p);
    const int n = usual_literal_length(p, word, end, last);
    if (n == 0) return nullptr;
    *at = p + n + 1;
    store_eight_bytes(word, out);
    // The literal's own digits less one: its last digit one less, or, in one
    // literal in ten, trailing zeros become nines, and 10^k loses its first digit.
    if (p[n - 1] != '0') {
        --out[n - 1];
        return out + n;
    }
    int digit = n - 1;
    while (out[digit] == '0') out[digit--] = '9';
    --out[digit];
    if (digit == 0 && out[0] == '0' && n > 1) {
        std::memmove(out, out + 1, static_cast<std::size_t>(n - 1));
        return out + n - 1;
    }
    return out + n;
}

// The start of a face record, "  C 0  3  " for the terrain code C, made once
// for all the face lines that code holds for.
struct face_record_start {
    terrain_code code = std::numeric_limits<terrain_code>::min();
    char text[16] = {};
    std::uint8_t length = 0;  // 0 for a code of other than one or two digits
};

// Makes *start the start of code's face records.
inline void make_face_record_start(face_record_start* start, terrain_code code) {
    start->code = code;
    start->length = 0;
    if (code >= 0 && code < 10) {
        std::memcpy(start->text, "  0 0  3  ", 10);
        start->text[2] = static_cast<char>('0' + code);
        start->length = 10;
    } else if (code >= 10 && code < 100) {
        std::memcpy(start->text, "  00 0  3  ", 11);
        start->text[2] = static_cast<char>('0' + code / 10);
        start->text[3] = static_cast<char>('0' + code % 10);
        start->length = 11;
    }
}

// A face line "f a b c" of three positive indices of one to seven digits (no
// leading zero), one space apart, the last ending the line's numbers, and a
// start made for a code of one or two digits: writes its face record and
// holds the three 0-based index texts, as the corner reading and
// write_face_record would. False, having written and held nothing, for any
// other line and after a failed write.
inline bool translate_usual_face_line(const mesh_line& line, const face_record_start& start, held_face* face,
                                      mesh_output* output) {
    if (line.number_end < 2 || line.number_end > longest_usual_line || line.text[1] != ' ' || start.length == 0) {
        return false;
    }
    char* out = start_record(output);
    if (out == nullptr) return false;
    std::memcpy(out, start.text, sizeof start.text);
    out += start.length;
    const char* end = line.text + line.number_end;
    const char* p = line.text + 2;
    char* const a = out;
    char* const a_end = write_usual_index(&p, end, false, a);
    if (a_end == nullptr) return false;
    char* const b = a_end + 2;
    char* const b_end = write_usual_index(&p, end, false, b);
    if (b_end == nullptr) return false;
    char* const c = b_end + 2;
    char* const c_end = write_usual_index(&p, end, true, c);
    if (c_end == nullptr) return false;
    std::memcpy(a_end, "  ", 2);
    std::memcpy(b_end, "  ", 2);
    // No usual text is longer than eight bytes.
    std::memcpy(face->index[0].text, a, 8);
    std::memcpy(face->index[1].text, b, 8);
    std::memcpy(face->index[2].text, c, 8);
    face->index[0].length = static_cast<std::uint8_t>(a_end - a);
    face->index[1].length = static_cast<std::uint8_t>(b_end - b);
    face->index[2].length = static_cast<std::uint8_t>(c_end - c);
    finish_record(output, c_end);
    return true;
}

// A face line of translate_usual_face_line's shape: its three 0-based
// indices into index[0..2], as read_face_corners gives them, for a pass that
// wants their values. False, having written nothing, for any other line.
inline bool read_usual_face_line(const mesh_line& line, std::int64_t* index) {
    if (line.number_end < 2 || line.number_end > longest_usual_line || line.text[1] != ' ') return false;
    const char* end = line.text + line.number_end;
    const char* p = line.text + 2;
    std::int64_t a, b, c;
    if (!read_usual_index(&p, end, false, &a) || !read_usual_index(&p, end, false, &b) ||
        !read_usual_index(&p, end, true, &c)) {
        return false;
    }
    index[0] = a;
    index[1] = b;
    index[2] = c;
    return true;
}

}  // namespace objmap
