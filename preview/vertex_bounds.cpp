/*
 * Makes boxes that start inside out, so the first finite value widened in becomes both bounds, and
 * measures their sides.
 */
#include "preview/vertex_bounds.h"

#include <cmath>
#include <limits>

namespace objmap {

vertex_bounds empty_bounds() {
    vertex_bounds bounds;
    for (int axis = 0; axis < 3; ++axis) {
        bounds.low[axis] = std::numeric_limits<float>::infinity();
        bounds.high[axis] = -std::numeric_limits<float>::infinity();
    }
    return bounds;
}

double bounds_extent(const vertex_bounds& bounds, int axis) {
    if (bounds.low[axis] > bounds.high[axis]) return 0;
    // Subtracted as doubles: from -3e38 to 3e38 is 6e38, beyond the float range.
    return static_cast<double>(bounds.high[axis]) - static_cast<double>(bounds.low[axis]);
}

}  // namespace objmap
