// Coordinates and integers as the terrain mesh file writes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

struct coordinate_case {
    float value;
    const char* text;
};

const coordinate_case coordinate_cases[] = {
    {0.0f, "0.00"},
    {-0.0f, "-0.00"},
    {1.0f, "1.00"},
    {-2.5f, "-2.50"},
    // Halves go away from zero.
    {0.125f, "0.13"},
    {-0.125f, "-0.13"},
    {2.625f, "2.63"},
    {12.625f, "12.63"},
    {0.375f, "0.38"},
    // Held just below the half, so rounded down.
    {2.675f, "2.67"},
    {0.015f, "0.01"},
    {1.005f, "1.00"},
    {9.995f, "9.99"},
    // Held just above: the carry runs through the nines.
    {0.995f, "1.00"},
    {99.995f, "100.00"},
    {0.045f, "0.05"},
    {1234.5677f, "1234.57"},
    // Negative values that round to zero keep their sign.
    {-0.001f, "-0.00"},
    {float_of_bits(0x00000001), "0.00"},
    {float_of_bits(0x80000001), "-0.00"},
    {16777216.0f, "16777216.00"},
    {123456789.0f, "123456792.00"},
    {1e10f, "10000000000.00"},
    {9007199254740992.0f, "9007199254740992.00"},
    // Past 17 significant digits the value is rounded there and padded with zeros.
    {1e17f, "99999998430674944.00"},
    {1e18f, "999999984306749440.00"},
    {1152921504606846976.0f, "1152921504606847000.00"},
    {1e20f, "100000002004087730000.00"},
    {std::numeric_limits<float>::max(), "340282346638528860000000000000000000000.00"},
    {-std::numeric_limits<float>::max(), "-340282346638528860000000000000000000000.00"},
    {std::numeric_limits<float>::infinity(), "1.#J"},
    {-std::numeric_limits<float>::infinity(), "-1.#J"},
};

TEST(FormatCoordinate, WritesTheTableOfValues) {
    for (const coordinate_case& entry : coordinate_cases) {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(coordinate_text(entry.value), entry.text);
        EXPECT_EQ(exact_coordinate_text(entry.value), entry.text);
    }
}

TEST(FormatCoordinate, NaNHasADefinedText) {
    EXPECT_EQ(coordinate_text(float_of_bits(0x7fc00000)), "1.#R");
    EXPECT_EQ(coordinate_text(float_of_bits(0xffc00000)), "-1.#R");
}

TEST(FormatInteger, WritesTheFewestDigits) {
    const struct {
        std::int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {-2, "-2"},
        {1234567890123, "1234567890123"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& entry : cases) {
        char text[objmap::integer_text_capacity];
        EXPECT_EQ(std::string(text, objmap::format_integer(entry.value, text)), entry.text);
    }
}

}  // namespace
