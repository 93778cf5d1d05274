/*
 * Picks the axis to look along, fits the mesh's bounds into a picture and maps points and
 * directions into it. choose_up_axis gives the up axis that choose_view turns into right and top
 * axes, a scale and an origin; project_point and turn_to_view then apply that view. Picture rows
 * grow downwards, so y is measured from the top edge.
 */
#include "preview/picture_view.h"

#include <cmath>
#include <initializer_list>

namespace objmap {

namespace {

// Pixels for an extent at scale: at least one, the long side exactly its count.
int pixels_for(double extent, double scale, int long_side, bool is_long) {
    if (is_long) return long_side;
    const double pixels = extent * scale + 0.5;
    // A side without extent comes to 0.5 here and still gets one pixel.
    if (pixels < 1) return 1;
    return pixels >= long_side ? long_side : static_cast<int>(pixels);
}

}  // namespace

int choose_up_axis(const facing_sums& facing, const vertex_bounds& bounds) {
    int up = axis_y;
    for (int axis : {axis_z, axis_x}) {
        // Strictly greater, so a tie keeps the earlier axis in the order y, z, x.
        if (std::fabs(facing.net[axis]) > std::fabs(facing.net[up])) up = axis;
    }
    // With a total of 200 the net must reach 2. Without triangles 0 >= 0 would hold, so total > 0
    // is what sends that case on to the bounds.
    if (std::fabs(facing.net[up]) >= facing.total / 100 && facing.total > 0) return up;
    up = axis_y;
    for (int axis : {axis_z, axis_x}) {
        if (bounds_extent(bounds, axis) < bounds_extent(bounds, up)) up = axis;
    }
    return up;
}

picture_view choose_view(const vertex_bounds& bounds, int up, int long_side) {
    picture_view view;
    view.up = up;
    if (up == axis_y) {
        view.right = axis_x;
        view.top = axis_z;
        view.top_negative = true;
    } else if (up == axis_z) {
        view.right = axis_x;
        view.top = axis_y;
        view.top_negative = false;
    } else {
        view.right = axis_y;
        view.top = axis_z;
        view.top_negative = false;
    }
    const double across = bounds_extent(bounds, view.right);
    const double along = bounds_extent(bounds, view.top);
    const double longer = across > along ? across : along;
    view.scale = longer > 0 ? long_side / longer : 0;
    // Low above high means empty bounds, whose left edge becomes 0.
    view.right_low = bounds.low[view.right] <= bounds.high[view.right] ? bounds.low[view.right] : 0;
    if (bounds.low[view.top] > bounds.high[view.top]) view.top_high = 0;
    else view.top_high = view.top_negative ? -static_cast<double>(bounds.low[view.top]) : bounds.high[view.top];
    if (longer > 0) {
        view.width = pixels_for(across, view.scale, long_side, across >= along);
        // On a tie only the width counts as long, and the height rounds to the same number.
        view.height = pixels_for(along, view.scale, long_side, along > across);
    }
    return view;
}

view_point project_point(const picture_view& view, const float* point) {
    view_point projected;
    const double top = view.top_negative ? -static_cast<double>(point[view.top]) : point[view.top];
    projected.x = (point[view.right] - view.right_low) * view.scale;
    projected.y = (view.top_high - top) * view.scale;
    projected.height = point[view.up];
    return projected;
}

void turn_to_view(const picture_view& view, const double* direction, double* turned) {
    // Written before direction is fully read, so turned must not be the same array.
    turned[0] = direction[view.right];
    turned[1] = view.top_negative ? -direction[view.top] : direction[view.top];
    turned[2] = direction[view.up];
}

}  // namespace objmap
