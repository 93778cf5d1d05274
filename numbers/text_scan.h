#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numbers/powers_of_ten.h"

// Character tests and word-at-a-time digit reading shared by the line
// parser and the number readers.
// Plain ASCII rules: the C library's locale-dependent tests are never used on file data.

namespace objmap {

// Space, tab, line feed, vertical tab, form feed and carriage return.
inline bool is_white_space(char c) {
    // One comparison and one bit test: bits 9 to 13 and 32 of the mask.
    const unsigned byte = static_cast<unsigned char>(c);
    return byte <= ' ' && ((std::uint64_t{0x100003e00} >> byte) & 1) != 0;
}

inline bool is_digit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

inline bool is_ascii_letter(char c) {
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26;
}

// Index of the lowest set bit of a nonzero word.
inline int lowest_set_bit(std::uint64_t word) {
#if defined(__GNUC__) && UINTPTR_MAX > 0xffffffffu
    return __builtin_ctzll(word);
#elif defined(__GNUC__)
    // 32-bit targets call a library routine for the 64-bit count; two halves
    // take one instruction each.
    const std::uint32_t low = static_cast<std::uint32_t>(word);
    return low != 0 ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<std::uint32_t>(word >> 32));
#else
    int index = 0;
    while ((word >> index & 1) == 0) ++index;
    return index;
#endif
}

// Stores a word as eight bytes at out, the lowest first, on any byte order.
inline void store_eight_bytes(std::uint64_t word, char* out) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(word >> (8 * i));
    std::memcpy(out, b, 8);
}

// Eight bytes at p as one number, the first byte lowest, on any byte order
// (compilers turn this into one load on little-endian machines).
inline std::uint64_t load_eight_bytes(const char* p) {
    unsigned char b[8];
    std::memcpy(b, p, 8);
    return std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 | std::uint64_t{b[2]} << 16 |
           std::uint64_t{b[3]} << 24 | std::uint64_t{b[4]} << 32 | std::uint64_t{b[5]} << 40 |
           std::uint64_t{b[6]} << 48 | std::uint64_t{b[7]} << 56;
}

// How many of the four bytes of a half word (first byte lowest) are ASCII
// digits before the first that isn't: leading_digits_in_word in 32 bits.
inline int leading_digits_in_half(std::uint32_t half) {
    const std::uint32_t offset = half ^ 0x30303030u;
    const std::uint32_t not_digit = (((offset & 0x7f7f7f7fu) + 0x76767676u) | offset) & 0x80808080u;
    return not_digit == 0 ? 4 : lowest_set_bit(not_digit) >> 3;
}

// leading_digits_in_word in 32-bit arithmetic: each half on its own, the
// upper only when the lower holds four digits. What 32-bit targets use.
inline int leading_digits_in_halves(std::uint64_t word) {
    const int low = leading_digits_in_half(static_cast<std::uint32_t>(word));
    return low < 4 ? low : 4 + leading_digits_in_half(static_cast<std::uint32_t>(word >> 32));
}


// How many of the eight bytes of a word (first byte lowest) are ASCII digits
// before the first that isn't. Plain 64-bit arithmetic, no per-byte branches.
inline int leading_digits_in_word(std::uint64_t word) {
#if UINTPTR_MAX <= 0xffffffffu
    return leading_digits_in_halves(word);
#else
    const std::uint64_t offset = word ^ 0x3030303030303030u;  // digits become 0..9
    // The top bit of a byte ends up set when its offset is 10 or more; masking
    // first keeps every sum inside its byte.
    const std::uint64_t not_digit =
        (((offset & 0x7f7f7f7f7f7f7f7fu) + 0x7676767676767676u) | offset) & 0x8080808080808080u;
    if (not_digit == 0) return 8;
    return lowest_set_bit(not_digit) >> 3;
#endif
}

// The value of the first count (1 to 4) digits of a four-byte word, first
// digit lowest: as value_of_leading_digits, in 32-bit arithmetic.
inline std::uint32_t value_of_up_to_four_digits(std::uint32_t word, int count) {
    std::uint32_t digits = (word & 0x0f0f0f0fu) << (8 * (4 - count));
    digits = (digits * (10 * 256 + 1)) >> 8 & 0x00ff00ffu;
    return (digits * (100 * 65536 + 1)) >> 16;
}

// value_of_leading_digits in 32-bit arithmetic only: each half of the word
// on its own, the first count - 4 digits of the upper half after the four of
// the lower. What 32-bit targets use, where a 64-bit product takes three.
inline std::uint32_t value_of_leading_digits_in_halves(std::uint64_t word, int count) {
    const std::uint32_t low = static_cast<std::uint32_t>(word);
    if (count <= 4) return value_of_up_to_four_digits(low, count);
    return value_of_up_to_four_digits(low, 4) * static_cast<std::uint32_t>(powers_of_ten[count - 4]) +
           value_of_up_to_four_digits(static_cast<std::uint32_t>(word >> 32), count - 4);
}

// The value of the first count (1 to 8) digits of a word, first digit most
// significant: the digits are moved to the top, zeros come in below as leading
// zeros, and three multiplications join pairs, quads and halves.
inline std::uint32_t value_of_leading_digits(std::uint64_t word, int count) {
#if UINTPTR_MAX > 0xffffffffu
    std::uint64_t digits = (word & 0x0f0f0f0f0f0f0f0fu) << (8 * (8 - count));
    digits = (digits * (10 * 256 + 1)) >> 8 & 0x00ff00ff00ff00ffu;
    digits = (digits * (100 * 65536 + 1)) >> 16 & 0x0000ffff0000ffffu;
    return static_cast<std::uint32_t>((digits * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32);
#else
    return value_of_leading_digits_in_halves(word, count);
#endif
}

// The eight bytes from p on as one word, those at or past end read as zero
// (which no digit test takes for a digit). Reads only bytes of [begin, end): when
// fewer than eight remain after p, the eight that end at end, if the text
// holds them, moved down.
inline std::uint64_t load_word_before(const char* begin, const char* p, const char* end) {
    const std::ptrdiff_t left = end - p;
    if (left >= 8) return load_eight_bytes(p);
    if (left <= 0) return 0;
    if (end - begin >= 8) return load_eight_bytes(end - 8) >> (8 * (8 - left));
    std::uint64_t word = 0;
    for (std::ptrdiff_t i = 0; i < left; ++i) word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    return word;
}

// Reads the digits at p, at most max_digits (up to 19) of them, into *value;
// returns how many it read. Eight at a time; looks only at bytes of [begin, end).
inline int read_digits(const char* begin, const char* p, const char* end, int max_digits, std::uint64_t* value) {
    std::uint64_t result = 0;
    int count = 0;
    for (;;) {
        const std::uint64_t word = load_word_before(begin, p, end);
        int run = leading_digits_in_word(word);
        if (run > max_digits - count) run = max_digits - count;
        if (run == 0) break;
        result = result * static_cast<std::uint32_t>(powers_of_ten[run]) + value_of_leading_digits(word, run);
        p += run;
        count += run;
        if (run < 8) break;
    }
    *value = result;
    return count;
}

// Returns the first position at or after p that is not white space; never reads past end.
inline const char* skip_white_space(const char* p, const char* end) {
    // The usual gap between numbers: one space, then a byte above it.
    if (end - p >= 2 && p[0] == ' ' && static_cast<unsigned char>(p[1]) > ' ') return p + 1;
    while (p < end && is_white_space(*p)) ++p;
    return p;
}

}  // namespace objmap
