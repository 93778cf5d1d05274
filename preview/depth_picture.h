#pragma once
// The picture as triangles are drawn into it, from any number of threads at
// once: each pixel holds the height and the colour of the highest surface
// drawn there, packed into one 64-bit cell that only ever grows (the height's
// order first, then the colour), so the picture is the same in any order.
#include <atomic>
#include <cstdint>
#include <memory>

#include "preview/picture_view.h"
#include "preview/relief_shading.h"

namespace objmap {

struct depth_picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::atomic<std::uint64_t>[]> cells;  // rows from the top, 0 where nothing is drawn
};

// Makes an empty picture; false when there is no memory for it.
bool open_depth_picture(depth_picture* picture, int width, int height);

// Draws a triangle of the given packed colour: every pixel whose centre lies
// inside it or on its edges, where the triangle's height (interpolated from
// its corners') is above what the pixel holds, or equal with a colour of
// higher value. A triangle without area draws nothing.
void draw_triangle(depth_picture* picture, const view_point* corners, std::uint32_t colour);

// The picture's pixels as red, green and blue bytes, rows from the top:
// background where nothing is drawn.
void copy_picture_pixels(const depth_picture& picture, rgb_colour background, std::uint8_t* pixels);

}  // namespace objmap
