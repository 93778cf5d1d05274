#pragma once
// The box the mesh's vertices fill, from their finite coordinates.

namespace objmap {

// The lowest and highest finite value along each axis; low > high when none.
struct vertex_bounds {
    float low[3];
    float high[3];
};

// No value yet.
vertex_bounds empty_bounds();

// Widens bounds by value along axis, when value is finite.
void widen_bounds(vertex_bounds* bounds, int axis, float value);

// high - low along axis, 0 when it holds no value.
double bounds_extent(const vertex_bounds& bounds, int axis);

}  // namespace objmap
