#include "formats/mesh_line_parser.h"

#include "formats/coordinate_text.h"
#include "formats/number_reader.h"
#include "formats/text_scan.h"

namespace objmap {

namespace {

// Passes over a corner's texture/normal tail, from its '/' up to the next
// white space or zero byte (or end). Eight bytes at a time while they last:
// the first byte below '!' in a word is where a stop can be, and it is then
// checked on its own.
const char* skip_corner_tail(const char* p, const char* end) {
    while (end - p >= 8) {
        const std::uint64_t word = load_eight_bytes(p);
        const std::uint64_t low = (word - 0x2121212121212121u) & ~word & 0x8080808080808080u;
        if (low == 0) {
            p += 8;
            continue;
        }
        p += lowest_set_bit(low) >> 3;  // the first byte below '!'; those before it are not stops
        if (is_white_space(*p) || *p == '\0') return p;
        ++p;
    }
    while (p < end && !is_white_space(*p) && *p != '\0') ++p;
    return p;
}

// Reads a corner at p: white space, its index literal, then, right after a '/',
// its texture/normal tail. Returns the position past it, or nullptr when it has
// no number. The literal's value is stored only when want_value is set (the
// counting pass needs none). Looks only at the line's bytes, [begin, end).
inline const char* read_corner(const char* begin, const char* p, const char* end, bool want_value,
                               std::int64_t* literal) {
    p = skip_white_space(p, end);
    if (p == end) return nullptr;  // the end of the line, where every face line's reading stops
    // The usual literal: up to seven digits and no sign, all in one word
    // (bytes past end read as zero, which is no digit).
    const std::uint64_t word = load_word_before(begin, p, end);
    const int run = leading_digits_in_word(word);
    if (run != 0 && run != 8) {
        if (want_value) *literal = value_of_leading_digits(word, run);
        p += run;
    } else {
        p = read_index_in(begin, p, end, literal);
        if (p == nullptr) return nullptr;
    }
    if (p < end && *p == '/') p = skip_corner_tail(p, end);
    return p;
}

}  // namespace

void parse_vertex_line(const mesh_line& line, held_vertex* vertex) {
    const char* end = line.text + line.number_end;
    const char* p = line.text + (line.number_end > 0 ? 1 : 0);
    for (int i = 0; i < 3; ++i) {
        char* text_end;
        p = read_coordinate_text(line.text, skip_white_space(p, end), end, vertex->text[i], &text_end);
        if (p == nullptr) return;
        vertex->length[i] = static_cast<std::uint8_t>(text_end - vertex->text[i]);
    }
}

face_corners start_face_corners(const mesh_line& line, std::int64_t vertex_count) {
    face_corners corners;
    corners.begin = line.text;
    corners.end = line.text + line.number_end;
    corners.next = line.text + (line.number_end > 0 ? 1 : 0);
    corners.vertex_count = vertex_count;
    return corners;
}

bool read_face_corner(face_corners* corners, std::int64_t* index) {
    std::int64_t literal = 0;
    const char* p = read_corner(corners->begin, corners->next, corners->end, true, &literal);
    if (p == nullptr) {
        corners->next = corners->end;
        return false;
    }
    corners->next = p;
    if (literal > 0) *index = literal - 1;
    else if (literal == 0) *index = -1;
    else *index = corners->vertex_count + literal;
    return true;
}

int read_face_corners(face_corners* corners, std::int64_t* index, int wanted) {
    int read = 0;
    while (read < wanted && read_face_corner(corners, &index[read])) ++read;
    return read;
}

std::int64_t count_face_records(const mesh_line& line) {
    const char* begin = line.text;
    const char* end = line.text + line.number_end;
    const char* p = line.text + (line.number_end > 0 ? 1 : 0);
    std::int64_t corner_count = 0;
    std::int64_t ignored;
    while ((p = read_corner(begin, p, end, false, &ignored)) != nullptr) ++corner_count;
    return corner_count >= 3 ? corner_count - 2 : 1;
}

}  // namespace objmap
