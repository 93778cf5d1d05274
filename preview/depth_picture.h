#pragma once
// The picture as triangles are drawn into it, from any number of threads at
// once: each pixel holds the height and the colour of the highest surface
// drawn there, packed into one 64-bit cell that only ever grows (the height's
// order first, then the colour), so the picture is the same in any order.
// Each tile of pixels keeps a cell's value that all of its pixels hold at
// least, height and colour, so a triangle below it (or level with it, in no
// greater colour) is passed over without looking at its pixels; a
// large triangle is weighed by the highest it reaches in each tile, and the
// tiles it keeps meeting have their floors worked out again from their
// pixels. Blocks of tiles keep such a value too, the least of their tiles',
// so a large triangle under what is drawn passes over a block row (and the
// tiles of a block) at once. A thin triangle taller than wide is walked by
// columns.
#include <atomic>
#include <cstdint>
#include <memory>

#include "preview/picture_view.h"
#include "preview/relief_shading.h"

namespace objmap {

// Pixels along each side of a tile.
constexpr int tile_side = 16;

// A triangle whose box holds more pixels than this is first weighed tile by
// tile against what the tiles hold; a smaller one goes straight to its pixels.
constexpr int weighed_box_pixels = 4 * tile_side * tile_side;

// Tiles along each side of a block.
constexpr int block_tiles = 8;

// A plane that every pixel of a tile holds at least: that of a triangle
// that covered the whole tile, kept until one that gives its pixels more
// covers it. A stack of sloping triangles, each a little under the one
// before, lies under it where the tile's floor, the least its pixels hold,
// can't tell.
struct tile_occluder {
    std::atomic<std::uint32_t> version;  // 0 none, odd while one is being kept, even once kept
    // The bits of the plane's x and y slopes, its height at 0, its slack, its
    // triangle's highest corner, the least it gives the tile's pixels and
    // the most its shade from the normal can be (-1 where its corners'
    // normals differ), then its colour, packed.
    std::atomic<std::uint64_t> plane[8];
    // The version it was worked out for above, and the float bits of the most
    // a level triangle's shade from the normal can be in that colour without
    // passing the colour of a pixel of the tile at its height; 0 for none yet.
    std::atomic<std::uint64_t> shade_room;
};

struct depth_picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::atomic<std::uint64_t>[]> cells;  // rows from the top, 0 where nothing is drawn
    int tiles_across = 0;
    // The least its cells hold (height order, then colour), 0 for none yet.
    std::unique_ptr<std::atomic<std::uint64_t>[]> tile_floors;
    std::unique_ptr<std::atomic<std::uint32_t>[]> tile_visits;  // large triangles its floor failed to reject
    int tiles_down = 0;
    int blocks_across = 0;
    std::unique_ptr<std::atomic<std::uint64_t>[]> block_floors;  // as tile_floors, at most its tiles' least
    std::unique_ptr<std::atomic<std::uint32_t>[]> block_visits;  // as tile_visits
    std::unique_ptr<tile_occluder[]> occluders;
    // false weighs tiles alone, without occluders, each band's rows across them all: for comparing.
    bool weighs_blocks = true;
    bool one_worker = false;  // drawn into by one thread only: its cells raised without a locked exchange
};

// Makes an empty picture for up to thread_count workers to draw into at
// once; false when there is no memory for it.
bool open_depth_picture(depth_picture* picture, int width, int height, int thread_count);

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

// How a large triangle's pixels are visited: a row at a time, a column at a
// time, or as suits its shape. The pixels drawn are the same every way.
enum class triangle_walk { chosen, by_rows, by_columns };

// Draws a triangle into every pixel whose centre lies inside it or on its
// edges, where the triangle's height (interpolated from its corners') is
// above what the pixel holds, or equal with a colour of higher value: lit
// by the normal interpolated from its corners' at that pixel, and lighter the
// higher it lies. A triangle without area draws nothing.
void draw_triangle(depth_picture* picture, const drawn_triangle& triangle, const height_span& heights,
                   triangle_walk walk = triangle_walk::chosen);

// Finds the normals of a triangle's corners, as drawn_triangle holds them.
struct corner_normals {
    void (*find)(const void* context, double (*normal)[3]) = nullptr;
    const void* context = nullptr;
};

// Draws a triangle as draw_triangle does, but for its corners' normals, which
// normals finds once a pixel of it is to be drawn: most kept triangles of a
// large mesh hold one pixel centre, half of them outside, and draw nothing.
// With leaves_large, one whose box holds more than weighed_box_pixels pixels
// is left undrawn, for the caller to draw later: false then.
bool draw_triangle_finding_normals(depth_picture* picture, const drawn_triangle& triangle, const height_span& heights,
                                   const corner_normals& normals, bool leaves_large = false,
                                   triangle_walk walk = triangle_walk::chosen);

// Whether a triangle through these corners, whose box holds the one pixel
// centre (column, row), has that centre inside it, as its drawing tests
// it: one that hasn't draws nothing.
bool holds_its_one_centre(const view_point* corner, int column, int row);

// Rows of the picture, first to last.
struct picture_rows {
    int first = 0;
    int last = 0;
};

// Draws the pixels of a triangle in rows, as draw_triangle_finding_normals
// draws them. Rows cut at multiples of tile_side, a triangle's parts drawn
// apart, on any workers at once, leave what the whole leaves.
void draw_triangle_rows(depth_picture* picture, const drawn_triangle& triangle, const height_span& heights,
                        const corner_normals& normals, const picture_rows& rows,
                        triangle_walk walk = triangle_walk::chosen);

// Marks the pixel where point falls (nothing when it falls outside): a fault lies there.
void mark_point(depth_picture* picture, const view_point& point);

// The picture's pixels as red, green and blue bytes, rows from the top:
// background where nothing is drawn, and over them a ring of white inside
// black around each marked pixel, which no shaded colour of a code is.
void copy_picture_pixels(const depth_picture& picture, rgb_colour background, std::uint8_t* pixels);

}  // namespace objmap
