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
// The 24 bytes from start on must be readable. By its words: what builds
// without SSE2 use.
inline bool scan_usual_coordinate_in_words(const char* start, usual_coordinate* number) {
    const char* p = start + (*start == '-' ? 1 : 0);
    const std::uint64_t integer_word = load_eight_bytes(p);
    const int n = leading_digits_in_word(integer_word);
    if (n == 0 || n > 4 || p[n] != '.' || (n > 1 && (integer_word & 0xff) == '0')) return false;
    const char* fraction = p + n + 1;
    const std::uint64_t fraction_word = load_eight_bytes(fraction);
    const int q = leading_digits_in_word(fraction_word);
    if (q == 0 || q == 8) return false;
    number->integer_word = integer_word;
    number->integer_digits = n;
    number->fraction = fraction;
    number->fraction_word = fraction_word;
    number->fraction_digits = q;
    return true;
}

// scan_usual_coordinate_in_words with SSE2: the number's digits and its point
// found in one test of its sixteen bytes, the digits' counts taken from them.
inline bool scan_usual_coordinate(const char* start, usual_coordinate* number) {
#if defined(__SSE2__)
    const char* p = start + (*start == '-' ? 1 : 0);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    // A digit's offset from '0' is at most 9 as an unsigned byte.
    const unsigned digits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset)));
    const unsigned points = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
    // ~digits has the bits past the sixteen set: never 0.
    const int n = lowest_set_bit(~digits);
    if (static_cast<unsigned>(n - 1) > 3 || ((points >> n) & 1) == 0) return false;
    const std::uint64_t integer_word = load_eight_bytes(p);
    if (n > 1 && (integer_word & 0xff) == '0') return false;
    const int q = lowest_set_bit(~(digits >> (n + 1)));
    if (static_cast<unsigned>(q - 1) > 6) return false;
    const char* fraction = p + n + 1;
    number->integer_word = integer_word;
    number->integer_digits = n;
    number->fraction = fraction;
    number->fraction_word = load_eight_bytes(fraction);
    number->fraction_digits = q;
    return true;
#else
    return scan_usual_coordinate_in_words(start, number);
#endif
}

}  // namespace objmap
