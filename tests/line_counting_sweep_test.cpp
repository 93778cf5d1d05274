// The counting pass's walk over the buffered lines (count_mesh_lines: the
// line feeds a block at a time, the usual lines told and counted inside the
// walk, the others counted outside it) swept against counting line by line
// through read_mesh_line: the same vertex lines, face records and last
// material's code, on random meshes of every kind of line.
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

// The plain way: every line read on its own, its kind by classify_line.
objmap::mesh_counts count_line_by_line(const std::string& text, objmap::terrain_code* last_code) {
    objmap_test::memory_file file;
    file.bytes = text;
    std::vector<char> buffer(objmap::minimum_input_capacity);
    objmap::mesh_input input;
    objmap::open_mesh_input(&input, objmap_test::memory_source(&file), buffer.data(), buffer.size());
    objmap::mesh_counts counts;
    objmap_test::memory_console unseen;  // what classify_material may show, not looked at
    const objmap::console silent = objmap_test::memory_console_of(&unseen);
    objmap::mesh_line line;
    while (objmap::read_mesh_line(&input, &line)) {
        const objmap::line_kind kind = objmap::classify_line(line);
        if (kind == objmap::line_kind::vertex) ++counts.vertex_lines;
        else if (kind == objmap::line_kind::face) counts.face_records += objmap::count_face_records(line);
        else if (kind == objmap::line_kind::material) *last_code = objmap::classify_material(line, silent);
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
            const objmap::mesh_counts plain = count_line_by_line(text, &plain_code);
            // The smallest buffer puts lines across refills; a large one takes them all in one walk.
            for (const std::size_t capacity : {objmap::minimum_input_capacity, std::size_t{1} << 16}) {
                objmap::terrain_code walk_code = -100;
                const objmap::mesh_counts walk = count_by_walk(text, notes_material ? &walk_code : nullptr, capacity);
                ASSERT_EQ(walk.vertex_lines, plain.vertex_lines) << text;
                ASSERT_EQ(walk.face_records, plain.face_records) << text;
                if (notes_material) {
                    ASSERT_EQ(walk_code, plain_code) << text;
                }
            }
        }
    }
}

}  // namespace
