// read_coordinate_text swept against the full path it stands for: the
// correctly rounded float of read_coordinate_in, written by format_coordinate.
// Decimals right at, just beside and around the edge of the fast path's
// margin about every halfway point x.xx5, all short decimals below 10^4,
// random shapes, signs and zeros, values about 2^16, and numbers inside a line.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numbers/coordinate_text.h"
#include "numbers/number_format.h"
#include "numbers/number_reader.h"

namespace {

// Compares the two paths on the number at p inside [begin, end); returns false
// (after a failure) when they differ in the text or in where the number ends.
bool same_as_full_path(const char* begin, const char* p, const char* end) {
    float value = 0;
    const char* expected_end = objmap::read_coordinate_in(begin, p, end, &value);
    char expected[objmap::coordinate_text_capacity];
    char* expected_text_end = expected_end != nullptr ? objmap::format_coordinate(value, expected) : expected;
    char got[objmap::coordinate_text_capacity];
    char* got_text_end = got;
    const char* got_end = objmap::read_coordinate_text(begin, p, end, got, &got_text_end);
    if (got_end == expected_end && (got_end == nullptr || std::string(got, got_text_end) ==
                                                              std::string(expected, expected_text_end))) {
        return true;
    }
    ADD_FAILURE() << std::string(p, end) << ": \"" << std::string(got, got_text_end) << "\", full path \""
                  << std::string(expected, expected_text_end) << "\"";
    return false;
}

bool same_as_full_path(const std::string& text) {
    return same_as_full_path(text.data(), text.data(), text.data() + text.size());
}

// "I.F" with F written as q decimals (leading zeros kept), after sign.
std::string decimal_text(const char* sign, std::uint64_t integer, std::uint64_t fraction, int q) {
    std::string text = sign + std::to_string(integer);
    if (q == 0) return text;
    std::string decimals = std::to_string(fraction);
    return text + "." + std::string(static_cast<std::size_t>(q) - decimals.size(), '0') + decimals;
}

const char* const signs[] = {"", "-"};

std::uint64_t power_of_ten(int exponent) {
    std::uint64_t power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    return power;
}

// Every decimal below 10^4 with up to two decimals, and with three decimals
// at and beside every halfway point (x.xx4, x.xx5, x.xx6).
TEST(CoordinateTextSweep, ShortDecimalsBelowTenThousand) {
    for (const char* sign : signs) {
        for (std::uint64_t integer = 0; integer < 10000; ++integer) {
            for (std::uint64_t fraction = 0; fraction < 100; ++fraction) {
                if (!same_as_full_path(decimal_text(sign, integer, fraction, 2))) return;
                for (std::uint64_t last = 4; last <= 6; ++last) {
                    if (!same_as_full_path(decimal_text(sign, integer, fraction * 10 + last, 3))) return;
                }
            }
            for (std::uint64_t fraction = 0; fraction < 10; ++fraction) {
                if (!same_as_full_path(decimal_text(sign, integer, fraction, 1))) return;
            }
            if (!same_as_full_path(decimal_text(sign, integer, 0, 0))) return;
        }
    }
}

// With four to seven decimals, about the halfway point of every hundredth of
// many integer parts (all below 100, a spread up to 10^4, those below 2^16
// and each side of powers of two): the point itself, its neighbours, the
// edge of the fast path's margin ((I + 1) 10^q / 2^23 units away) and
// random places out to twice that margin, where the float may round the
// other way.
TEST(CoordinateTextSweep, AroundEveryHalfwayPoint) {
    std::vector<std::uint64_t> integers;
    for (std::uint64_t i = 0; i < 100; ++i) integers.push_back(i);
    for (std::uint64_t i = 100; i < 10000; i += 37) integers.push_back(i);
    for (std::uint64_t i = 65500; i < 65540; ++i) integers.push_back(i);
    for (std::uint64_t power = 128; power <= 65536; power *= 2) {
        integers.push_back(power - 1);
        integers.push_back(power);
    }
    std::mt19937_64 random(3);
    for (int q = 4; q <= 7; ++q) {
        const std::uint64_t unit = power_of_ten(q - 2);  // one hundredth, in units of the last decimal
        for (std::uint64_t integer : integers) {
            const std::int64_t edge = static_cast<std::int64_t>((integer + 1) * power_of_ten(q) >> 23);
            for (std::uint64_t cents = 0; cents < 100; ++cents) {
                const std::int64_t halfway = static_cast<std::int64_t>(cents * unit + unit / 2);
                std::vector<std::int64_t> offsets = {0, 1, -1, 2, -2, edge, -edge, edge + 1, -edge - 1, edge - 1, 1 - edge};
                for (int i = 0; i < 8; ++i) {
                    offsets.push_back(static_cast<std::int64_t>(random() % (4 * edge + 5)) - 2 * edge - 2);
                }
                for (std::int64_t offset : offsets) {
                    const std::int64_t fraction = halfway + offset;
                    if (fraction < 0 || fraction >= static_cast<std::int64_t>(100 * unit)) continue;
                    for (const char* sign : signs) {
                        if (!same_as_full_path(decimal_text(sign, integer, static_cast<std::uint64_t>(fraction), q))) {
                            return;
                        }
                    }
                }
            }
        }
    }
}

// Random numbers of the word shape and beside it: signs, leading zeros, up
// to nine digits a side, a missing side, an exponent, zeros of every kind.
TEST(CoordinateTextSweep, RandomShapesSignsAndZeros) {
    for (const char* text :
         {"0", "-0", "+0", "-0.000", "0.", "-.0", ".5", "-.005", "5.", "-0.0049999", "-0.005", "00.995",
          "0065535.995", "65535.994999", "65535.9950001", "65536", "65536.005", "-65535.99", "9999999.9999999"}) {
        if (!same_as_full_path(text)) return;
    }
    std::mt19937_64 random(11);
    for (int i = 0; i < 1000000; ++i) {
        std::string text;
        switch (random() % 3) {
            case 0: text += '-'; break;
            case 1: text += '+'; break;
            default: break;
        }
        const int leading_zeros = random() % 6 == 0 ? static_cast<int>(random() % 3) : 0;
        text.append(static_cast<std::size_t>(leading_zeros), '0');
        const int integer_digits = static_cast<int>(random() % 10);
        for (int d = 0; d < integer_digits; ++d) text += static_cast<char>('0' + random() % 10);
        if (random() % 6 != 0) {
            text += '.';
            const int fraction_digits = static_cast<int>(random() % 10);
            for (int d = 0; d < fraction_digits; ++d) {
                text += static_cast<char>('0' + (random() % 4 == 0 ? 9 : random() % 10));
            }
        }
        if (random() % 10 == 0) text += "e" + std::to_string(static_cast<int>(random() % 9) - 4);
        if (!same_as_full_path(text)) return;
    }
}

// A number inside a line, at every end it can have there: the same as the
// full path on the same bytes, never reading outside [p, end).
TEST(CoordinateTextSweep, NumbersInsideALine) {
    std::mt19937_64 random(17);
    for (int i = 0; i < 20000; ++i) {
        const int q = static_cast<int>(random() % 8);
        const std::string number =
            decimal_text(random() % 2 ? "-" : "", random() % 70000, random() % power_of_ten(q), q);
        const std::string before = std::string("v 12 ", random() % 6);
        const std::string after = std::string(" 7.25 8.5e1", random() % 12);
        const std::string line = before + number + after;
        const char* start = line.data() + before.size();
        for (std::size_t length = 0; length <= number.size() + after.size(); ++length) {
            if (!same_as_full_path(line.data(), start, start + length)) return;
        }
    }
}

}  // namespace
