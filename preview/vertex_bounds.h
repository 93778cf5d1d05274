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

// Widens bounds by value along axis, when value is finite. Inline: the
// vertex pass widens them by every coordinate.
inline void widen_bounds(vertex_bounds* bounds, int axis, float value) {
    if (!std::isfinite(value)) return;
    if (value < bounds->low[axis]) bounds->low[axis] = value;
    if (value > bounds->high[axis]) bounds->high[axis] = value;
}

// high - low along axis, 0 when it holds no value.
double bounds_extent(const vertex_bounds& bounds, int axis);

}  // namespace objmap
