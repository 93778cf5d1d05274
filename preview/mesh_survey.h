#pragma once
// What the preview knows of map.obj's lines. The first pass is the
// conversion's counting of each part (its vertex lines, triangles and other
// lines), settled in file order. The vertex pass notes what only the
// preview wants: each part's lines, its materials with their first lines,
// lines with a zero byte, a UTF-16 start; it reads every part but those the
// counting found to hold face lines of corners' bytes alone, whose lines
// are their triangles. The parts are then settled again in file order,
// with their lines and materials in force.
// The drawing pass, which takes every face line's triangles, counts them for
// each material and before the first material line, and those are settled
// last.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/conversion.h"
#include "converter/fault_list.h"
#include "converter/parallel/mesh_parts.h"
#include "converter/terrain_classification.h"
#include "formats/line_kind.h"
#include "formats/mesh_records.h"
#include "preview/text_index.h"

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

// What the vertex pass noted in one part besides the conversion's counts.
struct part_survey {
    std::int64_t lines = 0;
    fault_list lines_with_zero;   // lines holding a zero byte, counted in the part
    bool starts_as_utf16 = false;  // its first line is the file's and looks like UTF-16
    // Its own, first_line counted in the part, without triangles: handed
    // over to the mesh's by settle_survey, which leaves this empty.
    std::vector<material_use> materials;
    text_index material_entries;      // each text's entry in materials
    std::vector<int> material_lines;  // the entry of each of its material lines in turn
    // Set by settle_survey: the entry in the mesh's materials of each of its
    // own, and of the material in force at its start (-1 for none).
    std::vector<std::size_t> mesh_entries;
    long entry_before = -1;
};

// What the drawing pass counts in one part.
struct part_triangles {
    std::int64_t before_material = 0;  // before its first material line
    fault_list faces_before_material;  // their lines, in the whole file, where no material line comes before the part
    std::vector<std::int64_t> of_material;  // after each of its materials' lines, by entry
};

// The material in force at the start of a part: that of the last material
// line before it, and whether it is an unknown one.
struct material_in_force {
    terrain_code code = initial_terrain_code;
    bool unknown = false;
};
material_in_force material_before(const part_note& note);

// The whole mesh as the passes saw it.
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

// The first pass: the conversion's counting of every part of file
// (input_size bytes) on the plan's workers, settled in file order: the mesh's
// vertex lines and triangles, and those before each part.
void count_mesh(const byte_source& file, std::uint64_t input_size, const part_plan& plan, mesh_survey* survey);

// Notes a part's line, its line_number-th (from 1), in part, when it may
// hold a zero byte, is the file's first, or is neither a vertex nor a face
// line; returns its kind (classify_line's).
line_kind survey_rare_line(const mesh_line& line, std::int64_t line_number, bool may_hold_zero, bool first_of_file,
                           part_survey* part);

// Notes a part's line, its line_number-th (from 1), in part: may_hold_zero
// unless the line is known to hold no zero byte, first_of_file when it is
// the file's first. Returns its kind (classify_line's). The usual vertex and
// face lines want nothing more than their kind.
inline line_kind survey_line(const mesh_line& line, std::int64_t line_number, bool may_hold_zero, bool first_of_file,
                             part_survey* part) {
    const line_kind kind = classify_line_start(line);
    if (kind != line_kind::other && !may_hold_zero && !first_of_file) return kind;
    return survey_rare_line(line, line_number, may_hold_zero, first_of_file, part);
}

// Once every part in the input has been noted: settles the parts again with
// their lines and materials, so each note says what holds at its start, and
// collects the materials and the zero bytes' lines in file order.
void settle_survey(mesh_survey* survey);

// Adds each part's triangles (one a part in the input) to the materials they
// take, in file order: those before a part's first material line take the
// material in force, or are listed before any material line.
void settle_triangles(mesh_survey* survey, const part_triangles* triangles);

}  // namespace objmap
