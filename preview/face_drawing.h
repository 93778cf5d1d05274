#pragma once
// The preview's passes over the face lines: every face line's triangles, with
// the converter's corners, relative indices, held indices and fans, taken in
// each part on every worker at once, and the faults the map would carry noted
// with their lines. The first face lines of a part that take indices held
// before it wait until those are known, and are then taken on every worker
// too. The first of these passes sums how the triangles face and each
// vertex's normal; the last draws them and notes the faults.
#include <cstdint>
#include <vector>

#include "preview/depth_picture.h"
#include "converter/fault_list.h"
#include "preview/mesh_survey.h"
#include "preview/picture_view.h"
#include "preview/screen_corners.h"
#include "preview/stray_vertices.h"
#include "preview/vertex_gathering.h"
#include "preview/vertex_normals.h"

namespace objmap {

enum fault_kind {
    fault_outside,     // an index below 0 or not below the vertex count
    fault_degenerate,  // two equal indices
    fault_infinite,    // a corner with a coordinate beyond the float range
    fault_stray,       // a corner at a stray vertex
    fault_kind_count
};

// Triangles of each terrain code, and after them those of unknown materials.
constexpr int unknown_class = terrain_code_count;
constexpr int class_count = terrain_code_count + 1;

// Triangles with a fault are not drawn.
struct mesh_faults {
    fault_list kind[fault_kind_count];
    std::int64_t faulty_in_class[class_count] = {};  // the faulty triangles of each code, and of unknown materials
    fault_list stray_vertices;                       // the vertex lines of the strays
    std::int64_t drawn = 0;                          // triangles without a fault
};

// What the face passes look at: map.obj's parts as the first pass counted
// them, the survey, the vertices and which of them are strays.
struct face_source {
    const byte_source* file = nullptr;
    const part_plan* plan = nullptr;
    const mesh_survey* survey = nullptr;
    const gathered_vertices* vertices = nullptr;
    const vertex_frame* frame = nullptr;
};

// Sums over every triangle without a fault of its normal, twice its area
// long, as its corners' order turns it: along a terrain's up axis the areas
// add up, along the others slopes up and down cancel out. Adds each such
// normal to its corners' sums in normals too, unless normals is nullptr,
// turned to the positive side of the up axis: triangles whose corners turn
// either way then light alike.
void measure_faces(const face_source& source, int up, facing_sums* facing, vertex_normals* normals,
                   run_failure* failure);

// How the last pass draws: seen through view, each vertex's pixel centres
// and fault in corners (from project_vertices), lit by each corner's normal in
// normals (or, when it is nullptr, each triangle's own, as facets).
struct drawing_style {
    const picture_view* view = nullptr;
    const screen_corner* corners = nullptr;
    const vertex_normals* normals = nullptr;
    height_span heights;
};

// Draws every triangle of the survey's face lines into picture and notes the
// faults, marking where the existing corners of faulty triangles lie, and
// each part's triangles for settle_triangles; *failure tells whether the
// parts read as in the first pass.
void draw_faces(const face_source& source, const drawing_style& style, depth_picture* picture, mesh_faults* faults,
                std::vector<part_triangles>* triangles, run_failure* failure);

}  // namespace objmap
