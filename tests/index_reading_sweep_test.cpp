// Reading indices and face corners word at a time swept against reading them
// digit by digit: indices inside a line at every cut, face lines of random
// corners, and every short literal.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/mesh_line_parser.h"
#include "numbers/number_reader.h"

namespace {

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

}  // namespace
