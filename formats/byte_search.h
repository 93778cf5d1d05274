#pragma once
// Looking for a byte or a word in the mesh input file's text: the line
// reader's line feeds and 0x1A bytes, and the "usemtl" and keyword searches.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numbers/text_scan.h"
#include "platform/memchr_speed.h"
#include "platform/vector_units.h"
#if defined(OBJMAP_AVX2_WAYS)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace objmap {

#if defined(__SSE2__)
// One bit a byte of p[0, 16), set where the byte is the one in every byte of wanted.
inline unsigned matching_bytes(const char* p, __m128i wanted) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
}
#endif

// The first byte equal to c in p[0, size), or nullptr: std::memchr, but
// inline and sixteen bytes at a time with SSE2, as the line reader calls it
// per line (some C libraries' memchr goes byte by byte).
inline const char* find_byte(const char* p, std::size_t size, char c) {
#if defined(__SSE2__)
    if (size >= 16) {
        const __m128i wanted = _mm_set1_epi8(c);
        const char* last = p + size - 16;
        for (; p < last; p += 16) {
            const unsigned hits = matching_bytes(p, wanted);
            if (hits != 0) return p + lowest_set_bit(hits);
        }
        // The last sixteen bytes, which may overlap the block before: its bytes there hold no c.
        const unsigned hits = matching_bytes(last, wanted);
        return hits != 0 ? last + lowest_set_bit(hits) : nullptr;
    }
    for (const char* end = p + size; p < end; ++p) {
        if (*p == c) return p;
    }
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(p, c, size));
#endif
}

// find_byte for a large block: the C library's memchr, unless it goes byte
// by byte on this system.
inline const char* find_byte_in_block(const char* p, std::size_t size, char c) {
    if (memchr_goes_byte_by_byte) return find_byte(p, size, c);
    return static_cast<const char*>(std::memchr(p, c, size));
}

// The last byte equal to c in p[0, size), or nullptr.
inline const char* find_last_byte(const char* p, std::size_t size, char c) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (; size >= 16; size -= 16) {
        const unsigned hits = matching_bytes(p + size - 16, wanted);
        if (hits != 0) return p + size - 16 + (31 - __builtin_clz(hits));
    }
#endif
    while (size > 0) {
        --size;
        if (p[size] == c) return p + size;
    }
    return nullptr;
}

// Calls visit(line, feed) for every line of [begin, end), which ends right
// after a line feed: line is where it starts and feed its line feed; stops
// after a call that returns false. The portable way: memchr from line to line.
template <typename Visit>
inline void visit_lines_by_memchr(const char* begin, const char* end, Visit visit) {
    for (const char* line = begin; line < end;) {
        const char* feed = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        if (!visit(line, feed)) return;
        line = feed + 1;
    }
}

// One bit a byte of the 32 bytes at block, set at its line feeds: two
// sixteen-byte tests with SSE2, and one 32-byte test with AVX2.
#if defined(__SSE2__)
struct sse2_line_feeds {
    static std::uint32_t in_block(const char* block) {
        const __m128i wanted = _mm_set1_epi8('\n');
        return matching_bytes(block, wanted) | matching_bytes(block + 16, wanted) << 16;
    }
};
#endif
#if defined(OBJMAP_AVX2_WAYS)
struct avx2_line_feeds {
    // Built for AVX2, it is inlined only into code built for AVX2, where the
    // walk that calls it has been inlined first (flatten): never always_inline.
    [[gnu::target("avx2")]] static std::uint32_t in_block(const char* block) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))));
    }
};
#endif

// visit_lines_by_memchr, but thirty-two bytes at a time, their line feeds
// found by Feeds::in_block, reading up to 31 bytes past end too (and not
// taking them), so the caller's buffer must hold them. The loop over a
// block's line feeds ends once a line or two, not at every sixteen bytes,
// where a branch can't foretell it.
template <typename Feeds, typename Visit>
inline void visit_lines_by_blocks(const char* begin, const char* end, Visit visit) {
    if (begin >= end) return;
    const char* line = begin;
    // The last block is the one that holds end's line feed: only its bits
    // past end are cut, with no test in the other blocks.
    const char* const last_block = begin + ((end - begin - 1) & ~std::ptrdiff_t{31});
    const std::uint32_t last_bits = ~std::uint32_t{0} >> (31 - ((end - begin - 1) & 31));
    for (const char* block = begin;; block += 32) {
        std::uint32_t feeds = Feeds::in_block(block);
        const bool last = block == last_block;
        if (last) feeds &= last_bits;
        while (feeds != 0) {
            const char* feed = block + lowest_set_bit(feeds);
            feeds &= feeds - 1;
            if (!visit(line, feed)) return;
            line = feed + 1;
        }
        if (last) return;
    }
}

// visit_lines_by_blocks with SSE2 where the build has it (every x86 build),
// else visit_lines_by_memchr.
template <typename Visit>
inline void visit_lines(const char* begin, const char* end, Visit visit) {
#if defined(__SSE2__)
    visit_lines_by_blocks<sse2_line_feeds>(begin, end, visit);
#else
    visit_lines_by_memchr(begin, end, visit);
#endif
}

// True when word occurs anywhere in text[0, length): exact and case-sensitive.
inline bool contains_text(const char* text, std::size_t length, const char* word, std::size_t word_length) {
    if (word_length == 0) return true;
    const char* end = text + length;
    for (const char* p = text; static_cast<std::size_t>(end - p) >= word_length; ++p) {
        p = static_cast<const char*>(std::memchr(p, word[0], static_cast<std::size_t>(end - p) - word_length + 1));
        if (p == nullptr) return false;
        if (std::memcmp(p, word, word_length) == 0) return true;
    }
    return false;
}

}  // namespace objmap
