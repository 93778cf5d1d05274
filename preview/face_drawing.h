#pragma once
// The preview's third pass: every face line's triangles, with the converter's
// corners, relative indices, held indices and fans, drawn in each part on
// every worker at once, and the faults the map would carry noted with their
// lines. The first face lines of a part that take indices held before it are
// drawn afterwards, in file order.
#include <cstdint>
#include <vector>

#include "preview/depth_picture.h"
#include "preview/mesh_survey.h"
#include "preview/part_reading.h"
#include "preview/picture_view.h"
#include "preview/vertex_gathering.h"

namespace objmap {

// How many lines of a fault are kept, the first ones.
constexpr int fault_lines_kept = 10;

// Triangles with one fault: how many, and the first lines that hold them
// (each line once).
struct fault_list {
    std::int64_t count = 0;
    std::int64_t lines[fault_lines_kept] = {};
    int lines_kept = 0;
};

// Counts one triangle of line (1-based) in faults.
void note_fault(fault_list* faults, std::int64_t line);

// Adds the faults of later lines to faults.
void append_faults(fault_list* faults, const fault_list& later);

enum fault_kind {
    fault_outside,     // an index below 0 or not below the vertex count
    fault_degenerate,  // two equal indices
    fault_infinite,    // a corner with a coordinate beyond the float range
    fault_kind_count
};

// Triangles with a fault are not drawn.
struct mesh_faults {
    fault_list kind[fault_kind_count];
};

// Sums over every triangle without a fault of its normal, twice its area
// long, as its corners' order turns it: along a terrain's up axis the areas
// add up, along the others slopes up and down cancel out.
void measure_facing(const part_layout& layout, const mesh_survey& survey, const gathered_vertices& vertices,
                    facing_sums* facing, pass_result* result);

// Draws every triangle of the survey's face lines into picture, seen through
// view, and notes the faults; *result tells whether the parts read as in the
// first pass.
void draw_faces(const part_layout& layout, const mesh_survey& survey, const gathered_vertices& vertices,
                const picture_view& view, depth_picture* picture, mesh_faults* faults, pass_result* result);

}  // namespace objmap
