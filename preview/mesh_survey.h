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

// What the first pass found in one part besides what the conversion's
// counting notes (part_note, where its lines, vertex lines and triangles are
// counted, and the code of its last material line as find_terrain_code gives
// it, no_terrain_keyword for an unknown one).
struct part_survey {
    std::int64_t triangles_before_material = 0;  // those before its first material line
    fault_list faces_before_material;            // their lines, counted in the part
    fault_list lines_with_zero;                  // lines holding a zero byte, counted in the part
    bool starts_as_utf16 = false;                // its first line is the file's and looks like UTF-16
    std::int64_t code_triangles[terrain_code_count] = {};  // those after a known material line
    std::vector<material_use> materials;  // its own, first_line counted in the part
    int last_material = -1;  // the entry in materials of its last material line
};

// The material in force at the start of a part: that of the last material
// line before it, and whether it is an unknown one.
struct material_in_force {
    terrain_code code = initial_terrain_code;
    bool unknown = false;
};
material_in_force material_before(const part_note& note);

// The whole mesh as the first pass saw it.
struct mesh_survey {
    std::vector<part_note> notes;  // each part's counts and what holds at its start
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

// Sums the parts in file order with the conversion's settle_parts, then adds
// each part's triangles to the material in force and collects the materials
// and the faults' lines.
void settle_survey(mesh_survey* survey);

}  // namespace objmap
