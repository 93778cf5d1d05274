#pragma once
// Where each vertex falls in the picture, worked out once before the drawing
// pass: a triangle then reads its corners ready instead of projecting each
// again at every triangle it lends one to (about six times a vertex).
#include <cstdint>
#include <memory>

#include "preview/picture_view.h"
#include "preview/stray_vertices.h"
#include "preview/vertex_gathering.h"

namespace objmap {

// Why a vertex can't be a drawn triangle's corner.
enum corner_fault : std::uint32_t {
    corner_fine = 0,
    corner_infinite = 1,  // a coordinate beyond the float range
    corner_stray = 2,     // a stray vertex
};

// A vertex as the drawing sees it: project_point's place and height, and its fault.
struct screen_corner {
    double x;
    double y;
    float height;
    std::uint32_t fault;
};

// Frees what project_vertices took.
struct free_corners {
    void operator()(screen_corner* corners) const;
};

using screen_corners = std::unique_ptr<screen_corner[], free_corners>;

// Each vertex's screen corner through view, on up to thread_count workers:
// 24 bytes a vertex. False when there is no memory for them.
bool project_vertices(const gathered_vertices& vertices, const vertex_frame& frame, const picture_view& view,
                      int thread_count, screen_corners* corners);

// The corner's place and height as project_point gives them.
inline view_point corner_point(const screen_corner& corner) {
    view_point point;
    point.x = corner.x;
    point.y = corner.y;
    point.height = corner.height;
    return point;
}

}  // namespace objmap
