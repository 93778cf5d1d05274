// The counting pass's walk over the buffered lines (count_mesh_lines: the
// line feeds a block at a time, the usual lines told and counted inside the
// walk, the others counted outside it) swept against counting line by line
// through read_mesh_line: the same vertex lines, face records and last
// material's code, and every line other than vertex lines and plain face
// lines among the other lines, on random meshes of every kind of line.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "converter/console.h"
#include "converter/mesh_passes.h"
#include "converter/terrain_classification.h"
#include "formats/line_kind.h"
#include "formats/mesh_line_parser.h"
#include "formats/mesh_line_reader.h"
#include "memory_streams.h"

namespace {

// Whether a face line holds only corners' bytes after its 'f', in at most
// three runs: the lines the walk may count as plain.
bool holds_plain_corners(const objmap::mesh_line& line) {
    return objmap::has_at_most_three_plain_corners_bytewise(line.text, line.length);
}

// The plain way: every line read on its own, its kind by classify_line. The
// other lines are counted at least (every line but vertex lines and plain
// face lines) in counts.other_lines and at most (plain face lines too) in *most_other.
objmap::mesh_counts count_line_by_line(const std::string& text, objmap::terrain_code* last_code,
                                       std::int64_t* most_other) {
    objmap_test::memory_file file;
    file.bytes = text;
    std::vector<char> buffer(objmap::minimum_input_capacity);
    objmap::mesh_input input;
    objmap::open_mesh_input(&input, objmap_test::memory_source(&file), buffer.data(), buffer.size());
    objmap::mesh_counts counts;
    objmap_test::memory_console unseen;  // what classify_material may show, not looked at
    const objmap::console silent = objmap_test::memory_console_of(&unseen);
    objmap::mesh_line line;
    *most_other = 0;
    while (objmap::read_mesh_line(&input, &line)) {
        const objmap::line_kind kind = objmap::classify_line(line);
        if (kind == objmap::line_kind::vertex) ++counts.vertex_lines;
        else if (kind == objmap::line_kind::face) counts.face_records += objmap::count_face_records(line);
        else if (kind == objmap::line_kind::material) *last_code = objmap::classify_material(line, silent);
        if (kind == objmap::line_kind::vertex) continue;
        ++*most_other;
        if (kind != objmap::line_kind::face || !holds_plain_corners(line)) ++counts.other_lines;
    }
    return counts;
}

objmap::mesh_counts count_by_walk(const std::string& text, objmap::terrain_code* last_code, std::size_t capacity) {
    objmap_test::memory_file file;
    file.bytes = text;
    std::vector<char> buffer(capacity);
    objmap::mesh_input input;
    objmap::open_mesh_input(&input, objmap_test::memory_source(&file), buffer.data(), buffer.size());
    return objmap::count_mesh_lines(&input, last_code);
}

std::string random_line(std::mt19937_64& random) {
    const char* const usual[] = {"v 1.5 -2.25 3.125", "f 1 2 3", "f 12/3 45/6 7/8", "f 1 2 3 4", "f 1 2 3 4 5 6"};
    const char* const others[] = {"vt 0.5 0.5", "vn 0 0 1", "fo 1 2 3", "usemtl snow", "usemtl grass_lands",
                                  "usemtl unknown", "# f 1 2 3", "o terrain", "s off", "", "v", "f",
                                  "f\t1\t2\t3", "f 1 2 3 # comment", "f 1 -2 3", "usemtl", "g group",
                                  "f 1  2   3    4", "mtllib map.mtl", "v 1e3 2 3"};
    std::string line;
    if (random() % 3 != 0) line = usual[random() % 5];
    else line = others[random() % 20];
    if (random() % 40 == 0) line = "f" + std::string(25 + random() % 20, ' ') + "1 2 3";  // a long face line
    if (random() % 200 == 0) line += std::string(1100, '7');                          // cut: too long to keep
    return line + (random() % 4 == 0 ? "\r\n" : "\n");
}

TEST(LineCountingSweep, TheWalkCountsAsLineByLine) {
    std::mt19937_64 random(1717);
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        const int lines = 1 + static_cast<int>(random() % 60);
        for (int l = 0; l < lines; ++l) text += random_line(random);
        if (random() % 5 == 0) text.pop_back();  // no line feed at the end
        for (const bool notes_material : {false, true}) {
            objmap::terrain_code plain_code = -100;
            std::int64_t most_other = 0;
            const objmap::mesh_counts plain = count_line_by_line(text, &plain_code, &most_other);
            // The smallest buffer puts lines across refills; a large one takes them all in one walk.
            for (const std::size_t capacity : {objmap::minimum_input_capacity, std::size_t{1} << 16}) {
                objmap::terrain_code walk_code = -100;
                const objmap::mesh_counts walk = count_by_walk(text, notes_material ? &walk_code : nullptr, capacity);
                ASSERT_EQ(walk.vertex_lines, plain.vertex_lines) << text;
                ASSERT_EQ(walk.face_records, plain.face_records) << text;
                ASSERT_GE(walk.other_lines, plain.other_lines) << text;
                ASSERT_LE(walk.other_lines, most_other) << text;
                if (notes_material) {
                    ASSERT_EQ(walk_code, plain_code) << text;
                }
            }
        }
    }
}

// The usual face lines, with CR LF or tabs, are no other lines, across
// refills of the smallest buffer too: a part of them alone has nothing
// that the preview's notes would want.
TEST(LineCountingSweep, UsualVertexAndFaceLinesAreNoOtherLines) {
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += i % 3 == 0 ? "v 1.25 -2 3\n" : i % 3 == 1 ? "f 12 345/6 7//8\r\n" : "f\t1\t2\t3\n";
    }
    text += "f 4 5 6";  // the last line without a line feed
    for (const std::size_t capacity : {objmap::minimum_input_capacity, std::size_t{1} << 16}) {
        for (const bool notes_material : {false, true}) {
            objmap::terrain_code code = -100;
            const objmap::mesh_counts walk = count_by_walk(text, notes_material ? &code : nullptr, capacity);
            EXPECT_EQ(walk.face_records, 1334);
            EXPECT_EQ(walk.other_lines, 0);
        }
    }
}

}  // namespace
