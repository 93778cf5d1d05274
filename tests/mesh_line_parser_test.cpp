// What a line is, and which numbers vertex and face lines supply.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/line_kind.h"
#include "formats/mesh_line_parser.h"
#include "numbers/number_format.h"

namespace {

// The line only points into text, so text must outlive it. Setting number_end to the full length
// marks a line that no cut has shortened.
objmap::mesh_line line_of(const std::string& text) {
    objmap::mesh_line line;
    line.text = text.data();
    line.length = text.size();
    line.has_line_feed = true;
    line.number_end = text.size();
    return line;
}

TEST(ClassifyLine, TellsTheKindFromTheFirstCharactersAndUsemtl) {
    using objmap::line_kind;
    const struct {
        // Texts with a zero byte are built with an explicit length, since a plain literal would
        // end at that byte.
        std::string text;
        line_kind kind;
    } cases[] = {
        {"v 1 2 3", line_kind::vertex},
        {"v1 2 3", line_kind::vertex},
        {"v", line_kind::vertex},
        {"v\t1", line_kind::vertex},
        {"v-1 2 3", line_kind::vertex},
        {std::string("v\0", 2), line_kind::vertex},
        {"vt 0.5 0.5", line_kind::other},
        {"vn 0 0 1", line_kind::other},
        {"vp 1", line_kind::other},
        {"V 1 2 3", line_kind::other},
        {"f 1 2 3", line_kind::face},
        {"f1 2 3", line_kind::face},
        {"f", line_kind::face},
        {"fo 1 2 3", line_kind::other},
        {"usemtl ocean", line_kind::material},
        {"# usemtl forest", line_kind::material},
        {"  usemtl x", line_kind::material},
        {"g usemtlfoo", line_kind::material},
        {"vt usemtl", line_kind::material},
        {"fo usemtl", line_kind::material},
        {"v usemtl ocean", line_kind::vertex},
        {"USEMTL ocean", line_kind::other},
        {"mtllib map.mtl", line_kind::other},
        {std::string("x\0usemtl", 8), line_kind::other},
        {"", line_kind::other},
        {"# comment", line_kind::other},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(objmap::classify_line(line_of(entry.text)), entry.kind);
        // classify_line_start is expected to look for no usemtl, so a material line counts as
        // other there. "fo usemtl" is material for classify_line and other for
        // classify_line_start, while "v usemtl ocean" is a vertex for both.
        const line_kind start = entry.kind == line_kind::material ? line_kind::other : entry.kind;
        EXPECT_EQ(objmap::classify_line_start(line_of(entry.text)), start);
    }
}

// The texts a held vertex holds, after "v 7 8 9" and then the line; the
// values parse_vertex_values reads from the same lines must write them too.
std::vector<std::string> held_texts_after(const objmap::mesh_line& line) {
    // The values 7, 8 and 9 show which coordinates the second line leaves alone: "v 1 2" gives
    // 1.00 and 2.00 and keeps 9.00 from here.
    const std::string first = "v 7 8 9";
    objmap::held_vertex vertex;
    objmap::parse_vertex_line(line_of(first), &vertex);
    const int supplied = objmap::parse_vertex_line(line, &vertex);
    // The first parse must fill all three values, because the second overwrites just those its
    // line supplies and the loop below reads all three.
    float values[3];
    EXPECT_EQ(objmap::parse_vertex_values(line_of(first), values), 3);
    EXPECT_EQ(objmap::parse_vertex_values(line, values), supplied);
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) {
        texts.emplace_back(vertex.text[i], vertex.length[i]);
        char text[objmap::coordinate_text_capacity];
        // The held text has to be exactly what format_coordinate writes for the float, so a vertex
        // comes out the same whichever of the two parsers read it.
        EXPECT_EQ(std::string(text, objmap::format_coordinate(values[i], text)), texts.back()) << "value " << i;
    }
    return texts;
}

TEST(ParseVertexLine, HoldsTheTextsOfTheCoordinatesItSupplies) {
    const struct {
        std::string text;
        // Reading stops at the first thing that isn't a number, and later numbers don't count: "v
        // 1 x 3" supplies only the 1. Rounding works on the nearest float: 65535.994999 is held as
        // 65535.99609375, which gives 65536.00.
        std::vector<std::string> held;
    } cases[] = {
        {"v 1.5 -2 3e2", {"1.50", "-2.00", "300.00"}},
        {"v1 2 3", {"1.00", "2.00", "3.00"}},
        {"v 1 2", {"1.00", "2.00", "9.00"}},
        {"v", {"7.00", "8.00", "9.00"}},
        {"v 1 x 3", {"1.00", "8.00", "9.00"}},
        {"v 1,2,3", {"1.00", "8.00", "9.00"}},
        {"v 1 2 3 4 5", {"1.00", "2.00", "3.00"}},
        {"v\t1\v2\f3\r", {"1.00", "2.00", "3.00"}},
        {"v 1e39 -1e39 1e-60", {"1.#J", "-1.#J", "0.00"}},
        {"v 1e 2 3", {"1.00", "2.00", "3.00"}},
        {"v 0x1p3 5", {"0.00", "8.00", "9.00"}},
        {"v inf 1 2", {"7.00", "8.00", "9.00"}},
        {"v -0 -0.001 0012.345", {"-0.00", "-0.00", "12.35"}},
        {"v 1234.567890 -99.995 65535.994999", {"1234.57", "-100.00", "65536.00"}},
        {std::string("v 1\0 2 3", 8), {"1.00", "8.00", "9.00"}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(held_texts_after(line_of(entry.text)), entry.held);
    }
}

TEST(ParseVertexLine, ReadsNothingPastTheReadableEnd) {
    const std::string text = "v 1 2 345";
    objmap::mesh_line line = line_of(text);
    // Offset 6 is the 3 of "345", so the readable part is "v 1 2 ". The third coordinate must stay
    // 9.00 and not become 3.00 or 345.00.
    line.number_end = 6;  // a cut split "345"
    EXPECT_EQ(held_texts_after(line), (std::vector<std::string>{"1.00", "2.00", "9.00"}));
}

TEST(ParseVertexLine, StartsFromZeros) {
    objmap::held_vertex vertex;
    // A first vertex line with missing coordinates therefore gets 0.00 for them.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::string(vertex.text[i], vertex.length[i]), "0.00");
}

// The index texts of a face line's corners, as the numbers they write.
std::vector<std::string> corners_of(const std::string& text, std::int64_t vertex_count) {
    // vertex_count is the number of vertex lines read so far, which negative indices count back
    // from.
    objmap::face_corners corners = objmap::start_face_corners(line_of(text), vertex_count);
    std::vector<std::string> indices;
    objmap::index_text index;
    while (objmap::read_face_corner(&corners, &index)) indices.emplace_back(index.text, index.length);
    // A stopped reader has to keep returning false, so a further call can't pick up corners beyond
    // the text that stopped it.
    EXPECT_FALSE(objmap::read_face_corner(&corners, &index)) << "reading goes on after a stop";
    // The values read_face_corner reads are the indices those texts write.
    objmap::face_corners again = objmap::start_face_corners(line_of(text), vertex_count);
    // The second pass starts from a fresh state and uses the overload that gives integers.
    // Formatting them again lets both overloads be compared as text, which also catches a
    // different number of corners.
    std::vector<std::string> values;
    std::int64_t value;
    while (objmap::read_face_corner(&again, &value)) {
        char digits[objmap::integer_text_capacity];
        values.emplace_back(digits, objmap::format_integer(value, digits));
    }
    EXPECT_EQ(values, indices);
    return indices;
}

TEST(ReadFaceCorner, ReadsEachCornersVertexIndex) {
    const struct {
        std::string text;
        // Indices come out counted from zero: 1 becomes 0, and 0 becomes -1. With 10 vertices, -1
        // becomes 10 - 1 = 9 and -11 becomes -1. Numbers too large for 64 bits saturate before
        // this step, so the huge positive one ends one below the maximum.
        std::vector<std::int64_t> indices;
        // A face with n corners counts as n - 2 records but never fewer than one: six corners give
        // 4, while two corners or none still give 1.
        std::int64_t records;
    } cases[] = {
        {"f 1 2 3", {0, 1, 2}, 1},
        {"f1 2 3", {0, 1, 2}, 1},
        {"f 1/2/3 4/5/6 7/8/9", {0, 3, 6}, 1},
        {"f 1//3 4//6 7//9", {0, 3, 6}, 1},
        {"f 1/2 4/5 7/8", {0, 3, 6}, 1},
        {"f 1x 2 3", {0}, 1},
        {"f 1 2 3 4", {0, 1, 2, 3}, 2},
        {"f 1 2 3 4 5 6", {0, 1, 2, 3, 4, 5}, 4},
        {"f 1 2 3 x 5", {0, 1, 2}, 1},
        {"f 1 2", {0, 1}, 1},
        {"f", {}, 1},
        {"f /1 2 3", {}, 1},
        {"f 0 0 0", {-1, -1, -1}, 1},
        {"f 10 01 0100 1000000 9999999", {9, 0, 99, 999999, 9999998}, 3},
        // Relative indices count back from the vertex lines read so far (10 here).
        {"f -1 -2 -3", {9, 8, 7}, 1},
        {"f -10 -11", {0, -1}, 1},
        {"f 1/-1/-1 -1/2 +3", {0, 9, 2}, 1},
        {"f 9223372036854775807 99999999999999999999 -99999999999999999999",
         {9223372036854775806, 9223372036854775806, 10 - 9223372036854775807 - 1},
         1},
        {std::string("f 1/2\0 3 4", 10), {0}, 1},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        std::vector<std::string> texts;
        for (std::int64_t index : entry.indices) texts.push_back(std::to_string(index));
        EXPECT_EQ(corners_of(entry.text, 10), texts);
        // The record count needs no vertex count, as it depends on how many corners can be read
        // and not on their values.
        EXPECT_EQ(objmap::count_face_records(line_of(entry.text)), entry.records);
    }
}

}  // namespace
