#pragma once
// Which pixel centres each vertex lies between, worked out once before the
// drawing pass, in 8 bytes a vertex: most triangles of a large mesh are
// smaller than a pixel and hold no pixel centre, and each is passed over by
// reading its corners' records instead of projecting them again at every
// triangle a vertex lends a corner to (about six times a vertex).
#include <cstdint>
#include <memory>

#include "preview/picture_view.h"
#include "preview/stray_vertices.h"
#include "preview/vertex_gathering.h"

namespace objmap {

// A record's top for a vertex that can't be a drawn triangle's corner.
constexpr std::int16_t corner_infinite = -2;  // a coordinate beyond the float range
constexpr std::int16_t corner_stray = -3;     // a stray vertex

// Where a vertex falls, as the pixel centres around it: along each side
// of the picture the first at or after it, ceil(place - 0.5), and the last
// at or before it, floor(place - 0.5), each held within [-1, 32767].
struct screen_corner {
    std::int16_t left;    // the first column
    std::int16_t right;   // the last column
    std::int16_t top;     // the first row, or corner_infinite or corner_stray
    std::int16_t bottom;  // the last row
};

// Frees what project_vertices took.
struct free_corners {
    void operator()(screen_corner* corners) const;
};

using screen_corners = std::unique_ptr<screen_corner[], free_corners>;

// Each vertex's screen corner through view (whose sides are at most 32767
// pixels), on up to thread_count workers. False when there is no memory for them.
bool project_vertices(const gathered_vertices& vertices, const vertex_frame& frame, const picture_view& view,
                      int thread_count, screen_corners* corners);

// Whether a corner can be a drawn triangle's.
inline bool is_fine_corner(const screen_corner& corner) { return corner.top >= -1; }

// Whether the box around three fine corners holds a pixel centre of a
// width x height picture: exactly when the box around their places does.
inline bool reaches_pixel_centre(const screen_corner* const* corner, int width, int height) {
    const screen_corner& a = *corner[0];
    const screen_corner& b = *corner[1];
    const screen_corner& c = *corner[2];
    const auto least = [](int p, int q, int r) { return p < q ? (p < r ? p : r) : (q < r ? q : r); };
    const auto most = [](int p, int q, int r) { return p > q ? (p > r ? p : r) : (q > r ? q : r); };
    const int first_column = least(a.left, b.left, c.left);
    const int last_column = most(a.right, b.right, c.right);
    const int first_row = least(a.top, b.top, c.top);
    const int last_row = most(a.bottom, b.bottom, c.bottom);
    return last_column >= 0 && first_column <= width - 1 && first_column <= last_column && last_row >= 0 &&
           first_row <= height - 1 && first_row <= last_row;
}

}  // namespace objmap
