#pragma once
// The preview's passes over the face lines: every face line's triangles, with
// the converter's corners, relative indices, held indices and fans, taken in
// each part on every worker at once, and the faults the map would carry noted
// with their lines. The first face lines of a part that take indices held
// before it wait until those are known, and are then taken on every worker
// too. One pass sums how the triangles face and each vertex's normal, and
// keeps the few triangles that reach a pixel centre to be drawn once the
// normals are known, so each face line is read once.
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

// How triangles are drawn: seen through view, each vertex's pixel centres
// and fault in corners (from project_vertices), lit by each corner's normal in
// normals (or, when it is nullptr, each triangle's own, as facets), lighter
// the higher they lie within heights.
struct drawing_style {
    const picture_view* view = nullptr;
    const screen_corner* corners = nullptr;
    const vertex_normals* normals = nullptr;
    height_span heights;
};

// A triangle kept to be drawn once its corners' normals are known: one
// without a fault whose box holds a pixel centre.
struct kept_triangle {
    std::uint32_t index[3];
    std::uint8_t code;  // its terrain code, 0 to 15: a byte keeps it to 16 bytes
    bool unknown;
};

// Large triangles (boxes over weighed_box_pixels) ranked to be drawn
// highest first, at most, unless told otherwise: 64 MiB of them. Past it the
// rest are drawn as they come, which changes no pixel, only the time.
constexpr std::int64_t ranked_large_limit = std::int64_t{1} << 21;

// The triangles kept, each part's in file order. Their number is held to
// limit; a pass that would keep more keeps none (complete false), and the
// triangles are then drawn by a pass of their own.
struct kept_triangles {
    std::vector<std::vector<kept_triangle>> of_part;
    std::int64_t limit = 0;
    bool complete = false;
    std::int64_t large_limit = ranked_large_limit;  // as face_pass's
};

// What the pass over the face lines does beside noting the faults and each
// part's triangles. It sums how the triangles face into facing, unless that
// is nullptr: the normal of every triangle without a fault, twice its area
// long, as its corners' order turns it; along a terrain's up axis the areas
// add up, along the others slopes up and down cancel out. It adds each such
// normal to its corners' sums in normals, unless that is nullptr, turned to
// the positive side of up, so that triangles whose corners turn either way
// light alike. It keeps the triangles to draw in kept, unless that is
// nullptr, and otherwise draws them: the large ones highest first once the
// faces are read, the others straight away.
struct face_pass {
    facing_sums* facing = nullptr;
    vertex_normals* normals = nullptr;
    int up = axis_y;
    kept_triangles* kept = nullptr;
    std::int64_t large_limit = ranked_large_limit;  // the large triangles it ranks at most, the room they take counted
};

// Reads every face line of the survey once: notes the faults of its
// triangles in faults, marking where the existing corners of faulty
// triangles lie in picture, each part's triangles for settle_triangles, and
// does what pass asks; *failure tells whether the parts read as in the
// first pass.
void take_faces(const face_source& source, const drawing_style& style, const face_pass& pass, depth_picture* picture,
                mesh_faults* faults, std::vector<part_triangles>* triangles, run_failure* failure);

// Draws the triangles take_faces kept complete, on up to thread_count
// workers, the large ones after the others, highest first.
void draw_kept_triangles(const face_source& source, const drawing_style& style, const kept_triangles& kept,
                         int thread_count, depth_picture* picture);

}  // namespace objmap
