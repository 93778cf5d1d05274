#pragma once
// The box the mesh's vertices fill, from their finite coordinates.
#include <cmath>

namespace objmap {

// The lowest and highest finite value along each axis; low > high when none.
struct vertex_bounds {
    float low[3];
    float high[3];
};

// No value yet.
vertex_bounds empty_bounds();

// widen_bounds by a value known to be finite, as a usual coordinate is: a
// lower or higher value replaces the bound, an equal one doesn't (so -0 and
// +0 keep the first met). Without branches.
inline void widen_bounds_by_finite(vertex_bounds* bounds, int axis, float value) {
    bounds->low[axis] = value < bounds->low[axis] ? value : bounds->low[axis];
    bounds->high[axis] = value > bounds->high[axis] ? value : bounds->high[axis];
}

// Widens bounds by value along axis, when value is finite. Inline: the
// vertex pass widens them by every coordinate.
inline void widen_bounds(vertex_bounds* bounds, int axis, float value) {
    if (std::isfinite(value)) widen_bounds_by_finite(bounds, axis, value);
}

// high - low along axis, 0 when it holds no value.
double bounds_extent(const vertex_bounds& bounds, int axis);

}  // namespace objmap
