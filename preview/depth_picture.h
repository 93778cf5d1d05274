#pragma once
// The picture as triangles are drawn into it, from any number of threads at
// once: each pixel holds the height and the colour of the highest surface
// drawn there, packed into one 64-bit cell that only ever grows (the height's
// order first, then the colour), so the picture is the same in any order.
// Each tile of pixels keeps a height that all of its pixels hold at least,
// so a triangle below it is passed over without looking at its pixels; a
// large triangle is weighed by the highest it reaches in each tile, and the
// tiles it keeps meeting have their floors worked out again from their pixels.
#include <atomic>
#include <cstdint>
#include <memory>

#include "preview/picture_view.h"
#include "preview/relief_shading.h"

namespace objmap {

// Pixels along each side of a tile.
constexpr int tile_side = 16;

struct depth_picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::atomic<std::uint64_t>[]> cells;  // rows from the top, 0 where nothing is drawn
    int tiles_across = 0;
    std::unique_ptr<std::atomic<std::uint32_t>[]> tile_floors;  // the heights' order, 0 for none yet
    std::unique_ptr<std::atomic<std::uint32_t>[]> tile_visits;  // large triangles its floor failed to reject
};

// Makes an empty picture; false when there is no memory for it.
bool open_depth_picture(depth_picture* picture, int width, int height);

// A triangle as drawn: where its corners fall, the normal at each corner in
// the view's terms (to the right, to the top, up), and its colour on flat
// ground halfway up.
struct drawn_triangle {
    view_point corner[3];
    double normal[3][3];
    rgb_colour colour;
};

// The mesh's heights as shading sees them: a height's part of the way up is
// (height - low) * scale.
struct height_span {
    double low = 0;
    double scale = 0;
};

// Draws a triangle into every pixel whose centre lies inside it or on its
// edges, where the triangle's height (interpolated from its corners') is
// above what the pixel holds, or equal with a colour of higher value: lit
// by the normal interpolated from its corners' at that pixel, and lighter the
// higher it lies. A triangle without area draws nothing.
void draw_triangle(depth_picture* picture, const drawn_triangle& triangle, const height_span& heights);

// The first and last pixel whose centre lies in [low, high], within [0, count);
// false for none. Within [0, count - 1] a conversion cuts towards 0, which is
// the floor there: no floor or ceil on the path of every triangle.
inline bool find_pixel_span(double low, double high, int count, int* first, int* last) {
    const double from = low - 0.5;
    const double to = high - 0.5;
    if (!(to >= 0) || !(from <= count - 1)) return false;
    const int to_pixel = to >= count - 1 ? count - 1 : static_cast<int>(to);
    int from_pixel = 0;
    if (from > 0) {
        from_pixel = static_cast<int>(from);
        if (from_pixel < from) ++from_pixel;
    }
    if (from_pixel > to_pixel) return false;
    *first = from_pixel;
    *last = to_pixel;
    return true;
}

// The pixels of a width x height picture whose centres the box around the
// three corners holds; false for none.
inline bool find_pixel_box(int width, int height, const view_point* corner, int* left, int* right, int* top,
                           int* bottom) {
    const view_point& a = corner[0];
    const view_point& b = corner[1];
    const view_point& c = corner[2];
    const double low_x = a.x < b.x ? (a.x < c.x ? a.x : c.x) : (b.x < c.x ? b.x : c.x);
    const double high_x = a.x > b.x ? (a.x > c.x ? a.x : c.x) : (b.x > c.x ? b.x : c.x);
    const double low_y = a.y < b.y ? (a.y < c.y ? a.y : c.y) : (b.y < c.y ? b.y : c.y);
    const double high_y = a.y > b.y ? (a.y > c.y ? a.y : c.y) : (b.y > c.y ? b.y : c.y);
    return find_pixel_span(low_x, high_x, width, left, right) && find_pixel_span(low_y, high_y, height, top, bottom);
}

// Whether the box around the triangle's corners holds a pixel's centre: a
// triangle smaller than a pixel often holds none, and draws nothing.
inline bool reaches_pixel_centre(const depth_picture& picture, const view_point* corner) {
    int left, right, top, bottom;
    return find_pixel_box(picture.width, picture.height, corner, &left, &right, &top, &bottom);
}

// Marks the pixel where point falls (nothing when it falls outside): a fault lies there.
void mark_point(depth_picture* picture, const view_point& point);

// The picture's pixels as red, green and blue bytes, rows from the top:
// background where nothing is drawn, and over them a ring of white inside
// black around each marked pixel, which no shaded colour of a code is.
void copy_picture_pixels(const depth_picture& picture, rgb_colour background, std::uint8_t* pixels);

}  // namespace objmap
