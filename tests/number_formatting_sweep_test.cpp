// Writing numbers: format_coordinate swept against the exact formatter, and
// format_integer against the standard library's decimal text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "numbers/number_format.h"
#include "numbers/number_format_exact.h"
#include "tests/number_helpers.h"

namespace {

using objmap_test::coordinate_text;
using objmap_test::exact_coordinate_text;
using objmap_test::float_of_bits;

// The fast formatter against the exact one: every exponent, mantissas near the
// rounding points of the second decimal, and random bit patterns.
TEST(FormatCoordinate, AgreesWithTheExactFormatter) {
    std::mt19937 random(12345);
    for (std::uint32_t exponent = 0; exponent < 256; ++exponent) {
        for (std::uint32_t mantissa : {0u, 1u, 2u, 0x400000u, 0x7ffffeu, 0x7fffffu}) {
            for (std::uint32_t sign : {0u, 0x80000000u}) {
                const float value = float_of_bits(sign | exponent << 23 | mantissa);
                ASSERT_EQ(coordinate_text(value), exact_coordinate_text(value)) << exponent << " " << mantissa;
            }
        }
    }
    for (int i = 0; i < 2000000; ++i) {
        const float value = float_of_bits(static_cast<std::uint32_t>(random()));
        ASSERT_EQ(coordinate_text(value), exact_coordinate_text(value));
    }
    // Values a hair off k/1000 + 0.0005, where a wrong rounding would show.
    for (int thousandths = -200000; thousandths <= 200000; ++thousandths) {
        const float near_half = (static_cast<float>(thousandths) + 0.5f) / 1000.0f;
        for (float value : {near_half, std::nextafter(near_half, 0.0f), std::nextafter(near_half, 1e9f)}) {
            ASSERT_EQ(coordinate_text(value), exact_coordinate_text(value)) << value;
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

}  // namespace
