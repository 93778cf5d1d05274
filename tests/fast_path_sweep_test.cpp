// The fast paths of number reading and writing swept against the exact ones:
// whole binades of floats, their halfway points, random decimals of every
// length, numbers read from inside a longer text at every cut, and integers
// around every digit-count boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "formats/mesh_line_parser.h"
#include "numbers/number_format.h"
#include "numbers/number_format_exact.h"
#include "numbers/number_reader.h"
#include "numbers/text_scan.h"
#include "tests/number_helpers.h"

namespace {

using objmap_test::bits_of;
using objmap_test::exact_value;
using objmap_test::float_of_bits;

float read_whole(const std::string& text) {
    float value = 0;
    const char* end = objmap::read_coordinate(text.data(), text.data() + text.size(), &value);
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return value;
}

// Binades [2^low, 2^(low+1)) and the decimals that give nine significant
// digits there: nine digits always bring a float back exactly.
struct binade {
    int low;
    int decimals;
};
const binade round_trip_binades[] = {{-10, 12}, {-1, 9}, {0, 8}, {10, 5}, {20, 2}};

// Every float of the binade (every seventh in the longer-running ones),
// written with nine significant digits as an exporter would and with either
// sign, reads back as itself.
TEST(CoordinateReadingSweep, EveryFloatOfSeveralBinadesComesBack) {
    for (const binade& range : round_trip_binades) {
        SCOPED_TRACE(range.low);
        const int shift = 23 - range.low;  // value = mantissa / 2^shift
        const std::uint32_t step = range.low == 0 || range.low == 10 ? 1 : 7;
        std::uint64_t scale = 1;
        for (int i = 0; i < range.decimals; ++i) scale *= 10;
        int failures = 0;
        for (std::uint32_t mantissa = 1u << 23; mantissa < (1u << 24) && failures < 10; mantissa += step) {
            const float value = static_cast<float>(std::ldexp(static_cast<double>(mantissa), -shift));
            // The value to range.decimals places, rounded half up, as "-digits.digits".
            const std::uint64_t scaled = mantissa * scale;
            const std::uint64_t rounded = (scaled >> shift) + ((scaled >> (shift - 1)) & 1);
            char text[40];
            char* p = text + sizeof text;
            std::uint64_t rest = rounded;
            for (int d = 0; d < range.decimals; ++d, rest /= 10) *--p = static_cast<char>('0' + rest % 10);
            *--p = '.';
            do {
                *--p = static_cast<char>('0' + rest % 10);
                rest /= 10;
            } while (rest != 0);
            *--p = '-';
            const char* end = text + sizeof text;
            float read = 0;
            float read_negative = 0;
            objmap::read_coordinate(p + 1, end, &read);
            objmap::read_coordinate(p, end, &read_negative);
            if (bits_of(read) != bits_of(value) || bits_of(read_negative) != bits_of(-value)) {
                ADD_FAILURE() << std::string(static_cast<const char*>(p), end) << " read as 0x" << std::hex << bits_of(read_negative);
                ++failures;
            }
        }
    }
}

// Halfway points between neighbouring floats where a decimal holds them
// exactly: ties go to even, and a hair above or below goes to that side. The
// short ones go through the fast path, whose double lands on the halfway point
// itself; the hairs of 19 digits and the longer ties are past what it takes
// and come from the exact reader.
TEST(CoordinateReadingSweep, HalfwayPointsRoundToEvenAndHairsDecide) {
    for (int low : {23, 20, 17, 10}) {
        SCOPED_TRACE(low);
        const int shift = 24 - low;  // halfway = (2 mantissa + 1) / 2^shift
        std::uint64_t five_power = 1;
        for (int i = 0; i < shift; ++i) five_power *= 5;
        for (std::uint32_t mantissa = 1u << 23; mantissa < (1u << 24) - 1; mantissa += 97) {
            // (2m + 1) / 2^shift = (2m + 1) 5^shift / 10^shift, whose last digit is 5.
            std::string tie = std::to_string((2 * std::uint64_t{mantissa} + 1) * five_power);
            tie.insert(tie.size() - static_cast<std::size_t>(shift), ".");
            const float below = static_cast<float>(std::ldexp(static_cast<double>(mantissa), 1 - shift));
            const float above = std::nextafter(below, std::numeric_limits<float>::infinity());
            const float even = (mantissa & 1) == 0 ? below : above;
            ASSERT_EQ(bits_of(read_whole(tie)), bits_of(even)) << tie;
            // Hairs of 19 digits, one unit of the last digit away from the tie.
            const std::size_t digits = tie.size() - 1;
            const std::string hair_above = tie + std::string(18 - digits, '0') + "1";
            const std::string hair_below = tie.substr(0, tie.size() - 1) + "4" + std::string(19 - digits, '9');
            ASSERT_EQ(bits_of(read_whole(hair_above)), bits_of(above)) << hair_above;
            ASSERT_EQ(bits_of(read_whole(hair_below)), bits_of(below)) << hair_below;
            ASSERT_EQ(bits_of(read_whole(tie + "1")), bits_of(above)) << tie;
        }
    }
}

// Random decimals of 1 to 20 digits, the point anywhere or nowhere, leading
// zeros, signs and sometimes an exponent, against the exact reader.
std::string random_decimal(std::mt19937_64& random) {
    std::string text;
    switch (random() % 3) {
        case 0: text += '-'; break;
        case 1: text += '+'; break;
        default: break;
    }
    const int digits = 1 + static_cast<int>(random() % 20);
    const int zeros = random() % 4 == 0 ? static_cast<int>(random() % 5) : 0;
    text.append(static_cast<std::size_t>(zeros), '0');
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    if (random() % 5 != 0) text.insert(text.size() - random() % (digits + zeros + 1), ".");
    if (random() % 4 == 0) text += (random() % 2 ? "e" : "E") + std::to_string(static_cast<int>(random() % 100) - 50);
    return text;
}

TEST(CoordinateReadingSweep, RandomDecimalsAgreeWithTheExactReader) {
    std::mt19937_64 random(77);
    for (int i = 0; i < 400000; ++i) {
        const std::string text = random_decimal(random);
        ASSERT_EQ(bits_of(read_whole(text)), bits_of(exact_value(text))) << text;
    }
    // The shape of the benchmark meshes: up to four integer digits and six decimals.
    for (int i = 0; i < 400000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        text += std::to_string(random() % 5000) + "." + std::to_string(1000000 + random() % 1000000).substr(1);
        ASSERT_EQ(bits_of(read_whole(text)), bits_of(exact_value(text))) << text;
    }
}

// A number inside a line: read at every start and end it can have there, with
// the rest of the line around it. It reads as the same number copied out on its
// own: the faster reads over the whole line see nothing outside [p, end).
TEST(CoordinateReadingSweep, NumbersInsideALineReadAsOnTheirOwn) {
    std::mt19937_64 random(5);
    for (int i = 0; i < 3000; ++i) {
        const std::string number = random_decimal(random);
        const std::string before = std::string("v 12 ", random() % 6);
        const std::string after = std::string("7 8.5e1\n", random() % 9);
        const std::string line = before + number + after;
        const char* begin = line.data();
        const char* start = begin + before.size();
        for (std::size_t length = 0; length <= number.size() + after.size(); ++length) {
            const char* end = start + length;
            const std::string alone(start, end);
            float expected = -1;
            const char* expected_end = objmap::read_coordinate(alone.data(), alone.data() + alone.size(), &expected);
            float value = -1;
            const char* got_end = objmap::read_coordinate_in(begin, start, end, &value);
            ASSERT_EQ(got_end == nullptr, expected_end == nullptr) << alone;
            if (got_end == nullptr) continue;
            ASSERT_EQ(got_end - start, expected_end - alone.data()) << alone;
            ASSERT_EQ(bits_of(value), bits_of(expected)) << alone;
            ASSERT_EQ(bits_of(value), bits_of(exact_value(std::string(start, got_end)))) << alone;
        }
    }
}

// Whole numbers with the simplest possible reading: digit by digit, saturating.
bool reference_index(const std::string& text, std::int64_t* value, std::size_t* consumed) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    const std::uint64_t limit = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (negative) {
        *value = magnitude >= limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    } else {
        *value = magnitude >= limit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
    }
    *consumed = i;
    return true;
}

TEST(IndexReadingSweep, IndicesInsideALineAgreeWithDigitByDigitReading) {
    std::mt19937_64 random(9);
    for (int i = 0; i < 20000; ++i) {
        std::string number = random() % 4 == 0 ? "-" : (random() % 8 == 0 ? "+" : "");
        const int digits = 1 + static_cast<int>(random() % 25);
        for (int d = 0; d < digits; ++d) number += static_cast<char>('0' + random() % 10);
        const std::string before = std::string("f 1/2/3 ", random() % 9);
        const std::string after = std::string("/5/6 77 88\n", random() % 12);
        const std::string line = before + number + after;
        const char* start = line.data() + before.size();
        for (std::size_t length = 0; length <= number.size() + after.size(); ++length) {
            const std::string alone(start, start + length);
            std::int64_t expected = 0;
            std::size_t consumed = 0;
            const bool readable = reference_index(alone, &expected, &consumed);
            std::int64_t value = 0;
            const char* end = objmap::read_index_in(line.data(), start, start + length, &value);
            ASSERT_EQ(end != nullptr, readable) << alone;
            if (!readable) continue;
            ASSERT_EQ(static_cast<std::size_t>(end - start), consumed) << alone;
            ASSERT_EQ(value, expected) << alone;
        }
    }
}

// Face lines of random corners (plain, with texture/normal tails holding every
// kind of byte, signed, long, broken) read corner by corner the plain way: the
// index texts read_face_corner gives and the records count_face_records counts agree
// with it, wherever the line is cut.
TEST(FaceCornerSweep, CornersAndCountsAgreeWithCornerByCornerReading) {
    const char* const tail_bytes[] = {"/", "7", "/", "x", "\x01", "\x1f", "!", "\x7f", "\xff", "#"};
    const char* const separators[] = {" ", "  ", "\t", " \v", "\r ", "\f"};
    std::mt19937_64 random(21);
    for (int i = 0; i < 20000; ++i) {
        std::string line = "f";
        const int corners = static_cast<int>(random() % 7);
        for (int c = 0; c < corners; ++c) {
            line += separators[random() % 6];
            if (random() % 10 == 0) line += random() % 2 ? "-" : "+";
            const int digits = random() % 12 == 0 ? 0 : 1 + static_cast<int>(random() % (random() % 8 == 0 ? 22 : 8));
            for (int d = 0; d < digits; ++d) line += static_cast<char>('0' + random() % 10);
            if (random() % 2 == 0) {
                const int tail = static_cast<int>(random() % 14);
                for (int t = 0; t < tail; ++t) line += tail_bytes[random() % 10];
                if (random() % 6 == 0) line += '\0';
            }
        }
        const std::size_t cut = random() % 3 == 0 ? random() % (line.size() + 1) : line.size();
        const std::string kept = line.substr(0, cut);
        objmap::mesh_line mesh_line;
        mesh_line.text = kept.data();
        mesh_line.length = kept.size();
        mesh_line.number_end = kept.size();

        // The plain reading: white space, a whole number, and after a '/' the tail.
        std::vector<std::int64_t> expected;
        std::size_t at = kept.empty() ? 0 : 1;
        const std::int64_t vertex_count = 1000;
        for (;;) {
            while (at < kept.size() && std::strchr(" \t\n\v\f\r", kept[at]) != nullptr && kept[at] != '\0') ++at;
            std::int64_t literal = 0;
            std::size_t consumed = 0;
            if (!reference_index(kept.substr(at), &literal, &consumed)) break;
            at += consumed;
            if (at < kept.size() && kept[at] == '/') {
                while (at < kept.size() && std::strchr(" \t\n\v\f\r", kept[at]) == nullptr) ++at;
            }
            expected.push_back(literal > 0 ? literal - 1 : literal == 0 ? -1 : vertex_count + literal);
        }

        objmap::face_corners reading = objmap::start_face_corners(mesh_line, vertex_count);
        std::vector<std::string> got;
        objmap::index_text index;
        while (objmap::read_face_corner(&reading, &index)) got.emplace_back(index.text, index.length);
        std::vector<std::string> expected_texts;
        for (std::int64_t value : expected) expected_texts.push_back(std::to_string(value));
        ASSERT_EQ(got, expected_texts) << kept;
        const std::int64_t records = expected.size() >= 3 ? static_cast<std::int64_t>(expected.size()) - 2 : 1;
        ASSERT_EQ(objmap::count_face_records(mesh_line), records) << kept;
    }
}

// Every literal of up to six digits, and every one of seven that is a digit
// times a power of ten or one off it, alone on a face line and as a corner
// with a tail, with and without a leading zero: its index's text is the
// literal less one (from the literal's own text when it has no leading zero).
TEST(FaceCornerSweep, EveryShortLiteralGivesItsIndex) {
    std::vector<std::int64_t> literals;
    for (std::int64_t literal = 0; literal < 1000000; ++literal) literals.push_back(literal);
    for (std::int64_t power = 1000000; power <= 9000000; power += 1000000) {
        for (std::int64_t delta = -1; delta <= 1; ++delta) literals.push_back(power + delta);
    }
    for (const std::int64_t literal : literals) {
        for (const char* form : {"f %s", "f %s/2/3 1", "f 0%s"}) {
            const std::string digits = std::to_string(literal);
            const std::string line = std::string(form).replace(std::string(form).find("%s"), 2, digits);
            objmap::mesh_line mesh_line;
            mesh_line.text = line.data();
            mesh_line.length = line.size();
            mesh_line.number_end = line.size();
            objmap::face_corners reading = objmap::start_face_corners(mesh_line, 1000);
            objmap::index_text index;
            ASSERT_TRUE(objmap::read_face_corner(&reading, &index)) << line;
            ASSERT_EQ(std::string(index.text, index.length), std::to_string(literal == 0 ? -1 : literal - 1)) << line;
        }
    }
}

// format_integer around every power of ten, at the 64-bit ends and at random,
// against the standard library's decimal text.
TEST(IntegerFormattingSweep, MatchesDecimalTextEverywhere) {
    auto check = [](std::int64_t value) {
        char text[objmap::integer_text_capacity];
        ASSERT_EQ(std::string(text, objmap::format_integer(value, text)), std::to_string(value));
    };
    for (std::int64_t value = -100000; value <= 1100000; ++value) check(value);
    for (std::int64_t power = 10; power <= std::numeric_limits<std::int64_t>::max() / 10; power *= 10) {
        for (std::int64_t delta = -3; delta <= 3; ++delta) {
            check(power + delta);
            check(-power - delta);
        }
    }
    check(std::numeric_limits<std::int64_t>::max());
    check(std::numeric_limits<std::int64_t>::min());
    std::mt19937_64 random(3);
    for (int i = 0; i < 200000; ++i) {
        check(static_cast<std::int64_t>(random()) >> (random() % 64));
    }
}

// format_coordinate against the exact formatter over whole binades where the
// text changes length (1e5, 1e6 and the 2^24 edge) and samples of every other.
TEST(CoordinateFormattingSweep, AgreesWithTheExactFormatter) {
    auto check = [](std::uint32_t bits) {
        const float value = float_of_bits(bits);
        char fast[objmap::coordinate_text_capacity];
        char exact[objmap::coordinate_text_capacity];
        const std::string fast_text(fast, objmap::format_coordinate(value, fast));
        const std::string exact_text(exact, objmap::format_coordinate_exact(value, exact));
        ASSERT_EQ(fast_text, exact_text) << "bits 0x" << std::hex << bits;
    };
    // Every float of [2^19, 2^20), where 1e6 makes the text longer, and every
    // fifth of [2^16, 2^17) and [2^23, 2^24) and of the negative ones.
    for (int low : {16, 19, 23}) {
        const std::uint32_t first = static_cast<std::uint32_t>(127 + low) << 23;
        for (std::uint32_t bits = first; bits < first + (1u << 23); bits += low == 19 ? 1 : 5) check(bits);
        for (std::uint32_t bits = first; bits < first + (1u << 23); bits += 5) check(bits | 0x80000000u);
    }
    std::mt19937_64 random(11);
    for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
        for (int i = 0; i < 4000; ++i) check(exponent << 23 | static_cast<std::uint32_t>(random() % (1u << 23)));
    }
}

// find_byte against memchr at every length up to several blocks, with the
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

}  // namespace
