#pragma once
// The preview's first pass over map.obj: in each part, its lines, vertex
// lines and triangles, and which material each triangle takes, with the same
// line kinds, face records and terrain codes as the conversion; then the
// parts settled in file order into the whole mesh's counts.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/terrain_classification.h"
#include "formats/mesh_records.h"
#include "converter/fault_list.h"
#include "preview/part_reading.h"

namespace objmap {

// Triangles for each terrain code, highest_terrain_code + 1 of them.
constexpr int terrain_code_count = highest_terrain_code + 1;

// A material line by its text, with the code it gives: one without a keyword
// (no_terrain_keyword) is an unknown material, whose triangles get code 0 in
// map.txt, as ocean's do.
struct material_use {
    std::string text;             // the line as read, up to a zero byte
    terrain_code code = no_terrain_keyword;
    std::int64_t first_line = 0;  // the first line that names it: 1-based in the whole file, or in its part
    std::int64_t triangles = 0;
};

// Whether a material line names no keyword.
inline bool is_unknown(const material_use& material) { return material.code == no_terrain_keyword; }

// What the first pass found in one part, and what holds at its start.
struct part_survey {
    std::uint64_t first_line_position = 0;  // where its first line starts
    bool has_lines = false;
    bool input_ended = false;  // a 0x1A byte, the end of the file or a read error in it
    int error = 0;             // the read error, else 0
    std::int64_t lines = 0;
    std::int64_t vertex_lines = 0;
    std::int64_t triangles = 0;
    std::int64_t triangles_before_material = 0;  // those before its first material line
    fault_list faces_before_material;            // their lines, counted in the part
    fault_list lines_with_zero;                  // lines holding a zero byte, counted in the part
    bool starts_as_utf16 = false;                // its first line is the file's and looks like UTF-16
    std::int64_t code_triangles[terrain_code_count] = {};  // those after a known material line
    std::vector<material_use> materials;  // its own, first_line counted in the part
    bool has_material = false;
    terrain_code last_code = initial_terrain_code;  // the code of its last material line
    int last_material = -1;  // that line's entry in materials
    // Set by settle_survey: what the parts before it hold.
    std::int64_t lines_before = 0;
    std::int64_t vertex_lines_before = 0;
    terrain_code code_before = initial_terrain_code;
    bool unknown_before = false;  // the material in force is an unknown one
};

// The whole mesh as the first pass saw it.
struct mesh_survey {
    std::vector<part_survey> parts;
    std::size_t parts_in_input = 0;  // those before the end of the input: no later part counts
    int error = 0;                   // a read error, else 0
    std::int64_t lines = 0;
    std::int64_t vertex_lines = 0;
    std::int64_t triangles = 0;
    std::int64_t code_triangles[terrain_code_count] = {};
    std::vector<material_use> materials;  // in the order of their first lines, first_line in the file
    fault_list faces_before_material;     // face lines before the first material line: code 15
    fault_list lines_with_zero;           // not text: lines that hold a zero byte
    bool looks_like_utf16 = false;        // its first bytes are UTF-16's
};

// Reads every part of layout on its workers and settles them.
void survey_mesh(const part_layout& layout, mesh_survey* survey);

// Sums the parts in file order: sets what each one starts with, adds its
// triangles to the material in force and collects the materials.
void settle_survey(mesh_survey* survey);

}  // namespace objmap
