#include "formats/mesh_line_parser.h"

#include "numbers/coordinate_text.h"
#include "numbers/number_format.h"
#include "numbers/number_reader.h"
#include "numbers/text_scan.h"
#include "platform/vector_units.h"
#if defined(OBJMAP_AVX2_WAYS)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The 0-based index of a corner's literal.
std::int64_t index_of_literal(std::int64_t literal, std::int64_t vertex_count) {
    if (literal > 0) return literal - 1;
    if (literal == 0) return -1;
    return vertex_count + literal;
}

void write_index_text(std::int64_t index, index_text* out) {
    out->length = static_cast<std::uint8_t>(format_integer(index, out->text) - out->text);
}

// The text of the index of a literal of run digits (1 to 7) at digits, which
// word holds from its lowest byte on. Without a leading zero and when the last
// digit isn't 0, that is the literal's own text with its last digit one less.
// The digits are tested and changed a byte at a time: on 32-bit targets a
// shift of the word by a variable count takes several instructions.
inline void write_index_of_digits(const char* digits, std::uint64_t word, int run, index_text* out) {
    if (digits[0] != '0' && digits[run - 1] != '0') {
        store_eight_bytes(word, out->text);
        --out->text[run - 1];
        out->length = static_cast<std::uint8_t>(run);
    } else {
        write_index_text(index_of_literal(value_of_leading_digits(word, run), 0), out);
    }
}

// Where a corner's index goes: the text its face record writes, or its value.
inline void store_index_of_digits(const char* digits, std::uint64_t word, int run, index_text* out) {
    write_index_of_digits(digits, word, run, out);
}
inline void store_index_of_digits(const char*, std::uint64_t word, int run, std::int64_t* out) {
    *out = index_of_literal(value_of_leading_digits(word, run), 0);
}
inline void store_index_of_literal(std::int64_t literal, std::int64_t vertex_count, index_text* out) {
    write_index_text(index_of_literal(literal, vertex_count), out);
}
inline void store_index_of_literal(std::int64_t literal, std::int64_t vertex_count, std::int64_t* out) {
    *out = index_of_literal(literal, vertex_count);
}

// Reads a corner at p: white space, its index literal, then, right after a '/',
// its texture/normal tail. Returns the position past it, or nullptr when it has
// no number. Its index is stored only when index is given (the counting pass
// needs none). Looks only at the line's bytes, [begin, end).
template <typename Index>
inline const char* read_corner(const char* begin, const char* p, const char* end, std::int64_t vertex_count,
                               Index* index) {
    p = skip_white_space(p, end);
    if (p == end) return nullptr;  // the end of the line, where every face line's reading stops
    // The usual literal: up to seven digits and no sign, all in one word
    // (bytes past end read as zero, which is no digit).
    const std::uint64_t word = load_word_before(begin, p, end);
    const int run = leading_digits_in_word(word);
    if (run != 0 && run != 8) {
        if (index != nullptr) store_index_of_digits(p, word, run, index);
        p += run;
    } else {
        std::int64_t literal;
        p = read_index_in(begin, p, end, &literal);
        if (p == nullptr) return nullptr;
        if (index != nullptr) store_index_of_literal(literal, vertex_count, index);
    }
    if (p < end && *p == '/') p = skip_corner_tail(p, end);
    return p;
}

// Where a line's numbers start: after its keyword character, unless a cut left
// nothing readable.
const char* numbers_start(const mesh_line& line) {
    return line.text + (line.number_end > 0 ? 1 : 0);
}

template <typename Index>
inline bool read_next_corner(face_corners* corners, Index* index) {
    const char* p = read_corner(corners->begin, corners->next, corners->end, corners->vertex_count, index);
    corners->next = p != nullptr ? p : corners->end;
    return p != nullptr;
}

template <typename Index>
inline int read_next_corners(face_corners* corners, Index* index, int wanted) {
    int read = 0;
    while (read < wanted && read_next_corner(corners, &index[read])) ++read;
    return read;
}

bool is_corner_gap(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

#if defined(__SSE2__)
// One bit a byte of text[0, 16): in *gaps where it is a space, tab or CR,
// in *plain where it is one of those, a digit or '/'.
inline void classify_corner_bytes(const char* text, std::uint32_t* gaps, std::uint32_t* plain) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    // A tab (0x09) and a CR (0x0D) are the only bytes that are 0x0D with bit 2 set.
    const __m128i gap = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')),
                                     _mm_cmpeq_epi8(_mm_or_si128(block, _mm_set1_epi8(0x04)), _mm_set1_epi8('\r')));
    // '/' comes right before '0': one range takes both, [0, 10] once '/' is
    // taken off, where the smaller of the byte and 10 is the byte itself.
    const __m128i from_slash = _mm_sub_epi8(block, _mm_set1_epi8('/'));
    const __m128i digit_or_slash = _mm_cmpeq_epi8(_mm_min_epu8(from_slash, _mm_set1_epi8(10)), from_slash);
    *gaps = static_cast<std::uint32_t>(_mm_movemask_epi8(gap));
    *plain = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(gap, digit_or_slash)));
}
#endif

}  // namespace

bool has_at_most_three_plain_corners_bytewise(const char* text, std::size_t length) {
    int runs = 0;
    bool in_run = false;
    for (std::size_t i = 1; i < length; ++i) {
        const char c = text[i];
        if (is_corner_gap(c)) {
            in_run = false;
        } else if (is_digit(c) || c == '/') {
            if (!in_run && ++runs > 3) return false;
            in_run = true;
        } else {
            return false;
        }
    }
    return true;
}

#if defined(__SSE2__)
// has_at_most_three_plain_corners from the classes of the line's 32 bytes,
// for a line shorter than that: the bits of its gaps and of its plain bytes.
inline bool has_at_most_three_plain_runs(std::uint32_t gaps, std::uint32_t plain, std::size_t length) {
    const std::uint32_t inside = ((std::uint32_t{1} << length) - 1) & ~std::uint32_t{1};  // past the 'f'
    // The 'f' counts as a gap: a corner right after it starts a run too.
    gaps |= 1;
    if ((inside & ~plain) != 0) return false;
    std::uint32_t run_starts = inside & ~gaps & gaps << 1;
    for (int i = 0; i < 3; ++i) run_starts &= run_starts - 1;
    return run_starts == 0;
}
#endif

bool has_at_most_three_plain_corners(const char* text, std::size_t length) {
#if defined(__SSE2__)
    if (length >= 32) return false;
    std::uint32_t low_gaps, low_plain, high_gaps, high_plain;
    classify_corner_bytes(text, &low_gaps, &low_plain);
    classify_corner_bytes(text + 16, &high_gaps, &high_plain);
    return has_at_most_three_plain_runs(low_gaps | high_gaps << 16, low_plain | high_plain << 16, length);
#else
    return has_at_most_three_plain_corners_bytewise(text, length);
#endif
}

std::int64_t count_face_records_before_feed(const char* text, const char* feed) {
    if (has_at_most_three_plain_corners(text, static_cast<std::size_t>(feed - text))) return 1;
    return count_face_records(line_before_feed(text, feed));
}

#if defined(OBJMAP_AVX2_WAYS)
// The same classes as classify_corner_bytes, of all 32 bytes in one test.
[[gnu::target("avx2")]] bool has_at_most_three_plain_corners_avx2(const char* text, std::size_t length) {
    if (length >= 32) return false;
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
    const __m256i gap = _mm256_or_si256(
        _mm256_cmpeq_epi8(block, _mm256_set1_epi8(' ')),
        _mm256_cmpeq_epi8(_mm256_or_si256(block, _mm256_set1_epi8(0x04)), _mm256_set1_epi8('\r')));
    const __m256i from_slash = _mm256_sub_epi8(block, _mm256_set1_epi8('/'));
    const __m256i digit_or_slash = _mm256_cmpeq_epi8(_mm256_min_epu8(from_slash, _mm256_set1_epi8(10)), from_slash);
    const std::uint32_t gaps = static_cast<std::uint32_t>(_mm256_movemask_epi8(gap));
    const std::uint32_t plain = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(gap, digit_or_slash)));
    return has_at_most_three_plain_runs(gaps, plain, length);
}
#endif

int parse_vertex_line(const mesh_line& line, held_vertex* vertex) {
    const char* end = line.text + line.number_end;
    const char* p = numbers_start(line);
    for (int i = 0; i < 3; ++i) {
        char* text_end;
        p = read_coordinate_text(line.text, skip_white_space(p, end), end, vertex->text[i], &text_end);
        if (p == nullptr) return i;
        vertex->length[i] = static_cast<std::uint8_t>(text_end - vertex->text[i]);
    }
    return 3;
}

// parse_vertex_line's reading, into the values: side by side with it, and held
// to it by its tests, as one template for both gave the converter's translating
// pass 1.5% more instructions.
int parse_vertex_values(const mesh_line& line, float* value) {
    const char* end = line.text + line.number_end;
    const char* p = numbers_start(line);
    for (int i = 0; i < 3; ++i) {
        p = read_coordinate_in(line.text, skip_white_space(p, end), end, &value[i]);
        if (p == nullptr) return i;
    }
    return 3;
}

face_corners start_face_corners(const mesh_line& line, std::int64_t vertex_count) {
    face_corners corners;
    corners.begin = line.text;
    corners.end = line.text + line.number_end;
    corners.next = numbers_start(line);
    corners.vertex_count = vertex_count;
    return corners;
}

bool read_face_corner(face_corners* corners, index_text* index) {
    return read_next_corner(corners, index);
}

int read_face_corners(face_corners* corners, index_text* index, int wanted) {
    return read_next_corners(corners, index, wanted);
}

bool read_face_corner(face_corners* corners, std::int64_t* index) {
    return read_next_corner(corners, index);
}

int read_face_corners(face_corners* corners, std::int64_t* index, int wanted) {
    return read_next_corners(corners, index, wanted);
}

std::int64_t count_face_records(const mesh_line& line) {
    const char* end = line.text + line.number_end;
    const char* p = numbers_start(line);
    std::int64_t corner_count = 0;
    while ((p = read_corner(line.text, p, end, 0, static_cast<index_text*>(nullptr))) != nullptr) ++corner_count;
    return corner_count >= 3 ? corner_count - 2 : 1;
}

}  // namespace objmap
