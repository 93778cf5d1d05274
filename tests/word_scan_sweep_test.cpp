// The word-at-a-time and sixteen-byte scans swept against byte-by-byte ones:
// the byte search and the line feeds of a block against memchr, the
// counting and valuing of a word's leading digits and its lowest set bit, and
// the usual coordinate's shape by its digits' sixteen-byte test against its words.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "formats/byte_search.h"
#include "formats/usual_coordinate.h"
#include "numbers/text_scan.h"

namespace {

// find_byte against memchr, and find_last_byte against a search from the
// end, at every length up to several blocks, with the
// byte at every place, alone or followed by more of it, and at every offset
// from an aligned start (the line reader hands it any position).
TEST(ByteFindingSweep, AgreesWithMemchrAtEveryLengthAndPlace) {
    alignas(16) char buffer[96 + 16];
    for (std::size_t offset = 0; offset < 16; ++offset) {
        char* text = buffer + offset;
        for (std::size_t size = 0; size <= 96; ++size) {
            for (std::size_t place = 0; place <= size; ++place) {
                for (bool repeated : {false, true}) {
                    std::memset(buffer, 'a', sizeof buffer);
                    for (std::size_t i = place; i < size && (i == place || repeated); ++i) text[i] = '\n';
                    const void* expected = std::memchr(text, '\n', size);
                    ASSERT_EQ(static_cast<const void*>(objmap::find_byte(text, size, '\n')), expected)
                        << "offset " << offset << ", size " << size << ", place " << place;
                    const char* expected_last = nullptr;
                    for (std::size_t i = size; i > 0 && expected_last == nullptr; --i) {
                        if (text[i - 1] == '\n') expected_last = text + i - 1;
                    }
                    ASSERT_EQ(objmap::find_last_byte(text, size, '\n'), expected_last)
                        << "last, offset " << offset << ", size " << size << ", place " << place;
                }
            }
        }
    }
}

// Both ways of counting and valuing a word's leading digits, the 64-bit one
// and the one in 32-bit halves that 32-bit targets use, against digit-by-digit
// reading: every count, random digits, and any bytes past them (every byte
// value in turn right after the digits, where the count stops or goes on).
TEST(LeadingDigitsSweep, BothWaysAgreeWithDigitByDigitReading) {
    std::mt19937_64 random(5);
    for (int i = 0; i < 400000; ++i) {
        const int count = 1 + i % 8;
        const std::uint64_t noise = random();
        char bytes[8];
        std::uint32_t expected = 0;
        for (int k = 0; k < 8; ++k) {
            const int digit = static_cast<int>((noise >> (4 * k)) % 10);
            bytes[k] = k < count ? static_cast<char>('0' + digit) : static_cast<char>(noise >> (8 * k));
            if (k < count) expected = expected * 10 + static_cast<std::uint32_t>(digit);
        }
        if (count < 8) bytes[count] = static_cast<char>(i / 8 % 256);
        int run = 0;
        while (run < 8 && bytes[run] >= '0' && bytes[run] <= '9') ++run;
        const std::uint64_t word = objmap::load_eight_bytes(bytes);
        const std::string shown(bytes, 8);
        ASSERT_EQ(objmap::leading_digits_in_word(word), run) << shown;
        ASSERT_EQ(objmap::leading_digits_in_halves(word), run) << shown;
        ASSERT_EQ(objmap::value_of_leading_digits(word, count), expected) << shown;
        ASSERT_EQ(objmap::value_of_leading_digits_in_halves(word, count), expected) << shown;
    }
}

// lowest_set_bit of every one-bit word, alone and with every higher bit set.
TEST(LowestSetBitSweep, FindsTheLowestOfEveryBit) {
    for (int bit = 0; bit < 64; ++bit) {
        const std::uint64_t one = std::uint64_t{1} << bit;
        ASSERT_EQ(objmap::lowest_set_bit(one), bit);
        ASSERT_EQ(objmap::lowest_set_bit(~(one - 1)), bit);
    }
}

// The lines of a block, as visit_lines gives them (32 bytes at a time with
// SSE2), as the AVX2 line feeds give them where the processor runs AVX2, and
// as visit_lines_by_memchr does: the same lines in the same order, for blocks
// of random lines at every offset, stopping wherever a visit says so.
TEST(LineVisitingSweep, BothWaysGiveTheSameLines) {
    std::mt19937_64 random(32);
    for (int i = 0; i < 20000; ++i) {
        std::string block;
        const int lines = 1 + static_cast<int>(random() % 12);
        for (int l = 0; l < lines; ++l) {
            block += std::string(random() % (random() % 4 == 0 ? 90 : 20), random() % 2 ? 'v' : '\r');
            block += '\n';
        }
        const std::size_t offset = random() % 16;
        std::vector<char> bytes(offset, '\n');
        bytes.insert(bytes.end(), block.begin(), block.end());
        bytes.resize(bytes.size() + 32, '\n');  // read past the end and not taken
        const char* begin = bytes.data() + offset;
        const char* end = begin + block.size();
        const int stop = static_cast<int>(random() % (lines + 2));
        using seen_lines = std::vector<std::pair<const char*, const char*>>;
        auto collect = [stop](seen_lines* seen) {
            return [seen, stop](const char* line, const char* feed) {
                seen->emplace_back(line, feed);
                return static_cast<int>(seen->size()) != stop;
            };
        };
        seen_lines by_blocks, by_memchr;
        objmap::visit_lines(begin, end, collect(&by_blocks));
        objmap::visit_lines_by_memchr(begin, end, collect(&by_memchr));
        ASSERT_EQ(by_blocks, by_memchr) << block;
#if defined(OBJMAP_AVX2_WAYS)
        if (objmap::runs_avx2()) {
            seen_lines by_wide_blocks;
            objmap::visit_lines_by_blocks<objmap::avx2_line_feeds>(begin, end, collect(&by_wide_blocks));
            ASSERT_EQ(by_wide_blocks, by_memchr) << block;
        }
#endif
        ASSERT_EQ(static_cast<int>(by_memchr.size()), stop >= 1 && stop <= lines ? stop : lines) << block;
    }
}

#if defined(__SSE2__)
// The usual coordinate's shape read both ways: by the sixteen-byte test of
// its digits (what SSE2 builds read) and by its two words (what other builds
// read): both take the same numbers, with the same digits, decimals and
// words. Every byte value at every one of the sixteen places of numbers of
// every length, and random runs of the shape's bytes.
void expect_shapes_agree(const std::string& text) {
    std::vector<char> bytes(text.begin(), text.end());
    bytes.resize(text.size() + 24, ' ');
    objmap::usual_coordinate by_words{}, by_classes{};
    const bool words = objmap::scan_usual_coordinate_by_words(bytes.data(), &by_words);
    const bool classes = objmap::scan_usual_coordinate_by_classes(bytes.data(), &by_classes);
    ASSERT_EQ(classes, words) << text;
    if (!words) return;
    ASSERT_EQ(by_classes.integer_digits, by_words.integer_digits) << text;
    ASSERT_EQ(by_classes.integer_word, by_words.integer_word) << text;
    ASSERT_EQ(by_classes.fraction, by_words.fraction) << text;
    ASSERT_EQ(by_classes.fraction_digits, by_words.fraction_digits) << text;
    ASSERT_EQ(by_classes.fraction_word, by_words.fraction_word) << text;
}

TEST(UsualCoordinateShapeSweep, SixteenByteTestAgreesWithTheWords) {
    const std::string numbers[] = {"-1234.5678901", "1234.5678901", "-1.5", "7.25", "0.125", "-0.0000001",
                                   "12.3456789",   "999.99",       "10.0", "-9999.9999999"};
    for (const std::string& number : numbers) {
        for (const std::string& tail : {std::string(" 1.5"), std::string("\r\n"), std::string("")}) {
            const std::string text = number + tail;
            expect_shapes_agree(text);
            for (std::size_t at = 0; at < 16; ++at) {
                for (int value = 0; value < 256; ++value) {
                    std::string changed = text;
                    if (at >= changed.size()) changed.resize(at + 1, ' ');
                    changed[at] = static_cast<char>(value);
                    expect_shapes_agree(changed);
                }
            }
        }
    }
    // Random runs of the shape's bytes and a few others.
    std::mt19937_64 random(1616);
    const char pieces[] = {'1', '2', '0', '9', '5', '.', '-', ' ', '+', 'e', '\0', '\n'};
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 18);
        for (int b = 0; b < length; ++b) text += pieces[random() % (random() % 4 == 0 ? 12 : 7)];
        expect_shapes_agree(text);
    }
}
#endif

}  // namespace
