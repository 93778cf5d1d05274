// The usual vertex line read straight into its floats (read_usual_vertex_line)
// swept against the line parser's exact reading (parse_vertex_values): the
// same bits for every coordinate it takes, on random lines around the usual
// shape and on decimals beside the halfway points between two floats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/mesh_line_parser.h"
#include "formats/usual_lines.h"

namespace {

std::uint32_t bits_of(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One line both ways, with the bytes after it a CR (as in a file), digits or
// spaces (which must not be taken for the line's). When the straight way
// takes it: the parser's three floats, bit for bit; when it doesn't, nothing
// stored. Counts the lines taken.
void expect_values_agree(const std::string& text, int* taken) {
    for (const char filler : {'\r', '5', ' '}) {
        std::vector<char> bytes(text.begin(), text.end());
        bytes.resize(text.size() + objmap::usual_line_reach, filler);
        objmap::mesh_line line;
        line.text = bytes.data();
        line.length = text.size();
        line.number_end = text.size();
        line.has_line_feed = true;
        float exact[3] = {0, 0, 0};
        const int supplied = objmap::parse_vertex_values(line, exact);
        const float untouched = -7.25f;
        float straight[3] = {untouched, untouched, untouched};
        if (objmap::read_usual_vertex_line(line, straight)) {
            ++*taken;
            ASSERT_EQ(supplied, 3) << text;
            for (int i = 0; i < 3; ++i) ASSERT_EQ(bits_of(straight[i]), bits_of(exact[i])) << text << " [" << i << "]";
        } else {
            for (float value : straight) ASSERT_EQ(bits_of(value), bits_of(untouched)) << text;
        }
    }
}

// digits as the decimal text "I.F" with q decimals (q of them, leading zeros
// kept), negative with a '-'.
std::string decimal_text(std::uint64_t digits, int q, bool negative) {
    std::string fraction = std::to_string(digits % static_cast<std::uint64_t>(std::pow(10, q)));
    fraction.insert(0, static_cast<std::size_t>(q) - fraction.size(), '0');
    return (negative ? "-" : "") + std::to_string(digits / static_cast<std::uint64_t>(std::pow(10, q))) + "." +
           fraction;
}

// Decimals of one to seven places right below and right above the halfway
// point between a float and the next, for floats of every size a usual
// coordinate reaches (1e-7 to 9999.9999999): where a wrong rounding shows.
TEST(UsualVertexValuesSweep, BesideEveryKindOfHalfwayPoint) {
    std::mt19937_64 random(1707);
    int taken = 0;
    for (int i = 0; i < 60000; ++i) {
        // A float between 2^-23 and 2^13, its exponent and mantissa at random.
        const int exponent = -23 + static_cast<int>(random() % 37);
        const float low = std::ldexp(1.0f + static_cast<float>(random() % (1u << 23)) / (1u << 23), exponent);
        if (!(low < 10000.0f)) continue;
        const double halfway = (static_cast<double>(low) + std::nextafter(low, 20000.0f)) / 2;
        const int q = 1 + static_cast<int>(random() % 7);
        // halfway has 25 significant bits and 10^q at most 17 more besides its
        // twos: the product is exact, and so are its floor and ceiling.
        const double scaled = halfway * std::pow(10, q);
        const bool negative = random() % 2 == 0;
        const std::string below = decimal_text(static_cast<std::uint64_t>(std::floor(scaled)), q, negative);
        const std::string above = decimal_text(static_cast<std::uint64_t>(std::ceil(scaled)), q, !negative);
        expect_values_agree("v " + below + " " + above + " " + below, &taken);
        expect_values_agree("v 1.5 " + above + " -0.25", &taken);
    }
    EXPECT_GT(taken, 200000);  // the sweep reaches the straight way
}

// Random numbers of every shape, spacing and line end around the usual one:
// the straight way takes only what it can, and then reads the same floats.
TEST(UsualVertexValuesSweep, RandomShapesAndSpacing) {
    std::mt19937_64 random(7071);
    const char* const gaps[] = {" ", " ", " ", " ", "  ", "\t"};
    const std::string ends[] = {"", "", "", " ", "\r", " 1.5", "x", std::string(1, '\0')};
    int taken = 0;
    for (int i = 0; i < 100000; ++i) {
        std::string line = random() % 30 == 0 ? "v" : "v ";
        const int numbers = static_cast<int>(random() % 5);
        for (int n = 0; n < numbers; ++n) {
            if (n > 0) line += gaps[random() % 6];
            std::string number;
            if (random() % 3 == 0) number += "-";
            if (random() % 40 == 0) number += "+";
            const int integer_digits = static_cast<int>(random() % (random() % 4 == 0 ? 8 : 5));
            for (int d = 0; d < integer_digits; ++d) number += static_cast<char>('0' + random() % 10);
            if (random() % 15 != 0) number += ".";
            const int decimals = static_cast<int>(random() % (random() % 4 == 0 ? 10 : 8));
            for (int d = 0; d < decimals; ++d) number += static_cast<char>('0' + random() % 10);
            if (random() % 40 == 0) number += "e-2";
            line += number;
        }
        line += ends[random() % 8];
        expect_values_agree(line, &taken);
    }
    EXPECT_GT(taken, 1000);
}

// The edges of the usual shape: zeros and negative zeros, the smallest and
// largest usual numbers, every count of integer digits and of decimals,
// leading zeros, and each way a line leaves the shape.
TEST(UsualVertexValuesSweep, TheShapesEdges) {
    int taken = 0;
    const char* const lines[] = {
        "v 0.0 0.0 0.0",          "v -0.0 -0.000 -0.0000000", "v 0.0000001 -0.0000001 9999.9999999",
        "v -9999.9999999 1.5 2.5", "v 1.0 12.25 123.125",      "v 1234.5678901 -123.456789 12.34567",
        "v 0.1 0.2 0.3",          "v 16777216.0 1 1",         "v 01.5 2.5 3.5",
        "v 1. 2.5 3.5",           "v .5 2.5 3.5",             "v 1.5 2.5 3.5 ",
        "v 1.5 2.5",              "v 1.5  2.5 3.5",           "v  1.5 2.5 3.5",
        "v 12345.5 2.5 3.5",      "v 1.12345678 2.5 3.5",     "v 1.5 2.5 3.5e1",
        "v --1.5 2.5 3.5",        "v 1.5 2.5 3.5 4.5",        "v 1.5\t2.5 3.5",
        "vt 1.5 2.5 3.5",         "v1.5 2.5 3.5",             "v 1.5 2.5 3.5\r",
    };
    for (const char* line : lines) expect_values_agree(line, &taken);
    // The first seven lines are usual, with a CR or a space after them: the
    // digits of the other filler run on from their last number.
    EXPECT_EQ(taken, 2 * 7);
}

}  // namespace
