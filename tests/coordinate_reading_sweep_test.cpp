// Reading coordinates: the fast conversion swept against the exact reader,
// over whole binades of floats, their halfway points, random decimals of
// every length and numbers read from inside a longer text at every cut.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numbers/number_reader.h"
#include "tests/number_helpers.h"

namespace {

using objmap_test::bits_of;
using objmap_test::exact_value;
using objmap_test::float_of_bits;

float read_whole(const std::string& text) {
    float value = 0;
    const char* end = objmap::read_coordinate_in(text.data(), text.data(), text.data() + text.size(), &value);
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
            objmap::read_coordinate_in(p + 1, p + 1, end, &read);
            objmap::read_coordinate_in(p, p, end, &read_negative);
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
            const char* expected_end = objmap::read_coordinate_in(alone.data(), alone.data(), alone.data() + alone.size(), &expected);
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

// The fast path against the exact reader over random short decimals, the shapes
// terrain exports write, and numbers right at float rounding points.
TEST(ReadCoordinate, AgreesWithTheExactReader) {
    std::mt19937_64 random(2026);
    auto check = [](const std::string& text) {
        float fast = 0;
        const char* end = objmap::read_coordinate_in(text.data(), text.data(), text.data() + text.size(), &fast);
        ASSERT_NE(end, nullptr) << text;
        ASSERT_EQ(bits_of(fast), bits_of(exact_value(text))) << text;
    };
    for (int i = 0; i < 300000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 20);
        std::string text = random() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
        text.insert(text.size() - static_cast<std::size_t>(random() % (digits + 1)), ".");
        if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 90) - 45);
        check(text);
    }
    // Floats' own halfway points, written with 9 to 17 significant digits.
    for (int i = 0; i < 100000; ++i) {
        const std::uint32_t bits = static_cast<std::uint32_t>(random() % 0x7f000000u);
        float low;
        std::memcpy(&low, &bits, sizeof low);
        const double halfway = (static_cast<double>(low) + std::nextafter(low, std::numeric_limits<float>::infinity())) / 2;
        for (int precision : {9, 12, 15, 16, 17}) {
            char text[64];
            std::snprintf(text, sizeof text, "%.*e", precision - 1, halfway);
            check(text);
        }
    }
}

}  // namespace
