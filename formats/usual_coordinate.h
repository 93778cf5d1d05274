#pragma once
// The usual coordinate of a vertex line, "-1234.5678901" at its longest: an
// optional '-', one to four integer digits (no leading zero), '.' and one to
// seven decimals. Its shape is read here once for both ways that take it
// straight: into its record text (translate_usual_vertex_line) and into its
// float (read_usual_vertex_line).
#include <cstdint>

#include "numbers/text_scan.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace objmap {

// The usual coordinate's shape, as its words.
struct usual_coordinate {
    std::uint64_t integer_word;   // the eight bytes from its first digit
    int integer_digits;
    const char* fraction;         // its first decimal
    std::uint64_t fraction_word;  // the eight bytes from there
    int fraction_digits;
};

// Reads the shape of the number at start into *number; false when it isn't
// the usual coordinate's (the byte after its decimals is any but a digit).
// The 16 bytes from start on must be readable. Word at a time, for builds
// without SSE2: both words are loaded at once and the fraction's taken from
// them by shifts, as a load that waited for the integer digits' count made
// the chain from one number's start to the next one's a third longer.
inline bool scan_usual_coordinate_by_words(const char* start, usual_coordinate* number) {
    const std::uint64_t low = load_eight_bytes(start);
    const std::uint64_t high = load_eight_bytes(start + 8);
    const int sign = (low & 0xff) == '-' ? 1 : 0;
    // The integer digits on: seven bytes at least, a zero byte (no digit) after them.
    const std::uint64_t integer_word = low >> (8 * sign);
    const int n = leading_digits_in_word(integer_word);
    if (n == 0 || n > 4 || ((integer_word >> (8 * n)) & 0xff) != '.' || (n > 1 && (integer_word & 0xff) == '0')) {
        return false;
    }
    // The decimals stand 2 to 6 bytes from start.
    const int at = sign + n + 1;
    const std::uint64_t fraction_word = low >> (8 * at) | high << (64 - 8 * at);
    const int q = leading_digits_in_word(fraction_word);
    if (q == 0 || q == 8) return false;
    number->integer_word = integer_word;
    number->integer_digits = n;
    number->fraction = start + at;
    number->fraction_word = fraction_word;
    number->fraction_digits = q;
    return true;
}

#if defined(__SSE2__)
// scan_usual_coordinate_by_words with the bytes that aren't digits found by
// one sixteen-byte test: the number's end is then two counts of trailing zero
// bits away from its start, with no word shifted in between, which shortens
// the chain from one number's start to the next one's.
inline bool scan_usual_coordinate_by_classes(const char* start, usual_coordinate* number) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
    const __m128i from_zero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(from_zero, _mm_set1_epi8(9)), from_zero);
    const std::uint64_t low = load_eight_bytes(start);
    const int sign = (low & 0xff) == '-' ? 1 : 0;
    // The bytes past the sign that aren't digits, and two past the sixteen (so
    // that both counts below have a bit to find).
    const std::uint32_t others =
        (~static_cast<std::uint32_t>(_mm_movemask_epi8(digits)) | 0x30000u) & ~static_cast<std::uint32_t>(sign);
    const int point = lowest_set_bit(others);
    const int end = lowest_set_bit(others & (others - 1));
    const int n = point - sign;
    const int q = end - point - 1;
    const std::uint64_t integer_word = low >> (8 * sign);
    if (static_cast<unsigned>(n - 1) > 3 || ((low >> (8 * point)) & 0xff) != '.' ||
        (n > 1 && (integer_word & 0xff) == '0') || static_cast<unsigned>(q - 1) > 6) {
        return false;
    }
    number->integer_word = integer_word;
    number->integer_digits = n;
    number->fraction = start + point + 1;
    number->fraction_word = load_eight_bytes(start + point + 1);
    number->fraction_digits = q;
    return true;
}
#endif

// The usual coordinate's shape, the fastest way the build has.
inline bool scan_usual_coordinate(const char* start, usual_coordinate* number) {
#if defined(__SSE2__)
    return scan_usual_coordinate_by_classes(start, number);
#else
    return scan_usual_coordinate_by_words(start, number);
#endif
}

}  // namespace objmap
