// Reading coordinates and indices from the text of a line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numbers/number_reader.h"
#include "tests/number_helpers.h"

namespace {

using objmap_test::bits_of;
using objmap_test::exact_value;

constexpr std::uint32_t positive_infinity = 0x7f800000u;
constexpr std::uint32_t negative_infinity = 0xff800000u;
constexpr std::uint32_t negative_zero = 0x80000000u;
constexpr int no_number = -1;

struct coordinate_case {
    const char* text;
    std::uint32_t bits;  // expected value
    int consumed;        // characters read, or no_number
};

const coordinate_case coordinate_cases[] = {
    {"1.5", bits_of(1.5f), 3},
    {"-2", bits_of(-2.0f), 2},
    {"+7", bits_of(7.0f), 2},
    {"3e2", bits_of(300.0f), 3},
    {"1E3", bits_of(1000.0f), 3},
    {"2.5e-1", bits_of(0.25f), 6},
    {".5", bits_of(0.5f), 2},
    {"5.", bits_of(5.0f), 2},
    {"5.e1", bits_of(50.0f), 4},
    {"0.1", 0x3dcccccdu, 3},
    {"000123.4500", bits_of(123.45f), 11},
    {"-0", negative_zero, 2},
    {"-0.0e5", negative_zero, 6},
    // An exponent without digits is passed over and adds nothing.
    {"1e", bits_of(1.0f), 2},
    {"1e+", bits_of(1.0f), 3},
    {"1e-x", bits_of(1.0f), 3},
    // Hex, a comma and letters end the number where they stand.
    {"0x1p3", 0, 1},
    {"1,5", bits_of(1.0f), 1},
    {"12abc", bits_of(12.0f), 2},
    // Not numbers at all.
    {"inf", 0, no_number},
    {"nan", 0, no_number},
    {"-", 0, no_number},
    {".", 0, no_number},
    {"-.e5", 0, no_number},
    {"e5", 0, no_number},
    {"", 0, no_number},
    // Overflow to infinity, underflow to zero, each keeping its sign.
    {"1e39", positive_infinity, 4},
    {"-1e39", negative_infinity, 5},
    {"1e999999999999", positive_infinity, 14},
    {"1e-50", 0, 5},
    {"-1e-50", negative_zero, 6},
    {"1e-999999999999", 0, 15},
    {"0e999999", 0, 8},
    // The top of the range: FLT_MAX, the halfway point to 2^128 (ties to even: up), beyond.
    {"3.4028235e38", 0x7f7fffffu, 12},
    {"3.40282356e38", 0x7f7fffffu, 13},
    {"340282356779733661637539395458142568448", positive_infinity, 39},
    {"340282356779733661637539395458142568447.9", 0x7f7fffffu, 41},
    {"3.40282357e38", positive_infinity, 13},
    // The bottom: the smallest subnormal and the halfway point below it (ties to even: down).
    {"1.401298464324817e-45", 0x00000001u, 21},
    {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625e-46",
     0, 110},
    {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015626e-46",
     0x00000001u, 110},
    {"1.1754943508222875e-38", 0x00800000u, 22},
    {"1.1754942e-38", 0x007fffffu, 13},
    // Halfway between 1 and the next float: ties to even, and a hair either side.
    {"1.000000059604644775390625", 0x3f800000u, 26},
    {"1.000000059604644775390626", 0x3f800001u, 26},
    {"1.000000059604644775390624", 0x3f800000u, 26},
    {"1.000000059604644776", 0x3f800001u, 20},
    {"1.000000059604644775", 0x3f800000u, 20},
    // Either side of where the first word of each part ends: seven and eight
    // digits before and after the point, an exponent after the usual shape,
    // 19 and 20 significant digits, and leading zeros, which don't count.
    {"1234567.1234567", 0x4996b439u, 15},
    {"-1234567.12345678", 0xc996b439u, 17},
    {"12345678", 0x4b3c614eu, 8},
    {"12345678.5", 0x4b3c614eu, 10},
    {"0.12345678", 0x3dfcd6e9u, 10},
    {"1.5e1", bits_of(15.0f), 5},
    {"1234567e-3", 0x449a5225u, 10},
    {"12345678901234567890", 0x5f2b54aau, 20},
    {"1234567890123456789.5", 0x5d891088u, 21},
    {"0.0000000000000000000000123", 0x196deaa6u, 27},
    {"00000000000000000001.5", bits_of(1.5f), 22},
    // Many digits: all of them count.
    {"0.000000000000000000000000000000000000000000000000000000000000000000000000001e76", bits_of(10.0f), 80},
    {"123456789012345678901234567890", bits_of(123456789012345678901234567890.0f), 30},
};

TEST(ReadCoordinate, ReadsTheTableOfNumbers) {
    for (const coordinate_case& entry : coordinate_cases) {
        SCOPED_TRACE(entry.text);
        const std::string text = entry.text;
        float value = 42.0f;
        const char* end = objmap::read_coordinate_in(text.data(), text.data(), text.data() + text.size(), &value);
        if (entry.consumed == no_number) {
            EXPECT_EQ(end, nullptr);
            EXPECT_EQ(value, 42.0f);
            continue;
        }
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end - text.data(), entry.consumed);
        EXPECT_EQ(bits_of(value), entry.bits);
    }
}

// Numbers longer than any line, where only the first digits decide and the
// rest only tell whether anything follows them.
TEST(ReadCoordinate, ReadsNumbersOfAnyLength) {
    const std::string halfway = "1000000059604644775390625";  // 1 + 2^-24, times 10^24
    const struct {
        std::string text;
        std::uint32_t bits;
    } cases[] = {
        {"0." + std::string(1532, '3'), 0x3eaaaaabu},
        {"1" + std::string(2000, '0'), positive_infinity},
        {"0." + std::string(2000, '0') + "1", 0},
        {"1." + halfway.substr(1) + std::string(300, '0'), 0x3f800000u},
        {"1." + halfway.substr(1) + std::string(300, '0') + "1", 0x3f800001u},
        {halfway + std::string(200, '0') + "e-224", 0x3f800000u},
        {halfway + std::string(100, '0') + "1" + std::string(99, '0') + "e-224", 0x3f800001u},
        {"16777217." + std::string(500, '0'), bits_of(16777216.0f)},
        {"16777217." + std::string(500, '0') + "1", bits_of(16777218.0f)},
        {"340282356779733661637539395458142568447." + std::string(500, '9'), 0x7f7fffffu},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text.substr(0, 40));
        float value = 0;
        const char* end = objmap::read_coordinate_in(entry.text.data(), entry.text.data(), entry.text.data() + entry.text.size(), &value);
        ASSERT_EQ(end, entry.text.data() + entry.text.size());
        EXPECT_EQ(bits_of(value), entry.bits);
    }
}

TEST(ReadCoordinate, NeverReadsPastTheEnd) {
    const std::string text = "12.5e3";
    for (std::size_t length = 0; length <= text.size(); ++length) {
        float value = 0;
        const char* end = objmap::read_coordinate_in(text.data(), text.data(), text.data() + length, &value);
        if (length == 0) {
            EXPECT_EQ(end, nullptr);
        } else {
            ASSERT_NE(end, nullptr);
            EXPECT_LE(end, text.data() + length);
        }
    }
}

struct index_case {
    const char* text;
    std::int64_t value;
    int consumed;
};

TEST(ReadIndex, ReadsWholeNumbersAndSaturates) {
    const index_case cases[] = {
        {"1", 1, 1},
        {"-3", -3, 2},
        {"+12/4", 12, 3},
        {"0", 0, 1},
        {"007", 7, 3},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max(), 19},
        {"9223372036854775808", std::numeric_limits<std::int64_t>::max(), 19},
        {"99999999999999999999999", std::numeric_limits<std::int64_t>::max(), 23},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min(), 20},
        {"-99999999999999999999999", std::numeric_limits<std::int64_t>::min(), 24},
        {"1.5", 1, 1},
        {"x", 0, no_number},
        {"-", 0, no_number},
        {"/2", 0, no_number},
        {"", 0, no_number},
    };
    for (const index_case& entry : cases) {
        SCOPED_TRACE(entry.text);
        const std::string text = entry.text;
        std::int64_t value = 0;
        const char* end = objmap::read_index_in(text.data(), text.data(), text.data() + text.size(), &value);
        if (entry.consumed == no_number) {
            EXPECT_EQ(end, nullptr);
            continue;
        }
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end - text.data(), entry.consumed);
        EXPECT_EQ(value, entry.value);
    }
}

}  // namespace
