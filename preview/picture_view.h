#pragma once
// How the preview looks at the mesh: orthographic, from above along one axis,
// the mesh's bounds filling the picture's long side.
#include "preview/vertex_bounds.h"

namespace objmap {

// An axis: 0, 1 and 2 are x, y and z.
constexpr int axis_x = 0;
constexpr int axis_y = 1;
constexpr int axis_z = 2;
constexpr int no_axis = -1;

// How a mesh's triangles face: the sum of their normals, each twice its
// triangle's area long and turned as the order of its corners turns it, and
// the sum of those lengths.
struct facing_sums {
    double net[3] = {};
    double total = 0;
};

// The axis a mesh is seen best from: the one along which its triangles' net
// area is largest, so a terrain is seen from above however steep it is. When
// none holds a hundredth of their whole area (a closed mesh, or none), the one
// along which the bounds are thinnest. Of equal ones y goes first, then z,
// then x (y is up in most OBJ exports).
int choose_up_axis(const facing_sums& facing, const vertex_bounds& bounds);

struct picture_view {
    int up = axis_y;
    int right = axis_x;      // the axis that grows to the picture's right
    int top = axis_z;        // the axis that grows towards the picture's top
    bool top_negative = true;  // it grows with the negative of that axis
    double scale = 0;          // pixels a unit
    double right_low = 0;      // the value at the left edge
    double top_high = 0;       // the value at the top edge, along the top direction
    int width = 1;
    int height = 1;
};

// Seen from the up axis's positive side, right-handed: from +y with +x to the
// right and -z to the top, from +z with +x right and +y top, from +x with +y
// right and +z top. The longer of the bounds' two sides across the view gets
// long_side pixels; a side without extent one pixel.
picture_view choose_view(const vertex_bounds& bounds, int up, int long_side);

// Where a point falls in the picture (in pixels from its top left corner) and
// its height along the up axis.
struct view_point {
    double x = 0;
    double y = 0;
    float height = 0;
};

view_point project_point(const picture_view& view, const float* point);

// A direction (such as a normal) in the view's terms: to the right, to the
// top and up.
void turn_to_view(const picture_view& view, const double* direction, double* turned);

}  // namespace objmap
