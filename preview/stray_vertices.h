#pragma once
// The bulk of a mesh and its stray vertices: those far outside the rest, as an
// export mistake leaves them (one vertex at the origin of a map a thousand
// kilometres away). The picture frames the bulk; triangles that reach a stray
// are not drawn.
#include <cmath>
#include <limits>

#include "preview/vertex_bounds.h"
#include "preview/vertex_gathering.h"

namespace objmap {

struct vertex_frame {
    vertex_bounds keep = empty_bounds();  // a vertex outside this box along any axis is a stray
    vertex_bounds bulk = empty_bounds();  // the finite coordinates of the other vertices
    bool has_strays = false;
};

// Along each axis, the box from the lowest hundredth of the coordinates to the
// highest, widened on each side by the largest of its three sides: a vertex
// outside it lies further from the bulk than the bulk is wide. Coordinates
// beyond the float range are never strays (they are faults of their own).
vertex_frame find_vertex_frame(const gathered_vertices& vertices);

// Whether a vertex's coordinates make it a stray.
inline bool is_stray(const vertex_frame& frame, const float* point) {
    for (int axis = 0; axis < 3; ++axis) {
        const float value = point[axis];
        if (std::fabs(value) > std::numeric_limits<float>::max()) continue;  // infinite: a fault of its own
        if (value < frame.keep.low[axis] || value > frame.keep.high[axis]) return true;
    }
    return false;
}

}  // namespace objmap
