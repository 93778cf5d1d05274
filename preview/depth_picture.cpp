#include "preview/depth_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace objmap {

namespace {

// A marked pixel: a bit above the colour's, left out when heights are compared.
constexpr std::uint64_t mark_bit = std::uint64_t{1} << 24;

// A float's bits turned so that the order of the numbers is that of the words:
// negative values have every bit flipped, the others only the sign bit. Never 0
// for a number, so 0 stays "nothing drawn".
std::uint32_t height_order(float height) {
    std::uint32_t bits;
    std::memcpy(&bits, &height, sizeof bits);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

void raise_cell(std::atomic<std::uint64_t>* cell, std::uint64_t value, bool one_worker) {
    std::uint64_t held = cell->load(std::memory_order_relaxed);
    // One worker alone draws: a locked exchange would only hold up the loads after it.
    if (one_worker) {
        if (value > (held & ~mark_bit)) cell->store(value | (held & mark_bit), std::memory_order_relaxed);
        return;
    }
    while (value > (held & ~mark_bit) &&
           !cell->compare_exchange_weak(held, value | (held & mark_bit), std::memory_order_relaxed)) {
    }
}

void raise_floor(std::atomic<std::uint64_t>* floor, std::uint64_t value) {
    std::uint64_t held = floor->load(std::memory_order_relaxed);
    while (value > held && !floor->compare_exchange_weak(held, value, std::memory_order_relaxed)) {
    }
}

// Twice the signed area of (a, b, p): positive when p lies to one side of a to b.
double edge_side(const view_point& a, const view_point& b, double x, double y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// The first and last pixel whose centre lies in [low, high], within [0, count);
// false for none. Within [0, count - 1] a conversion cuts towards 0, which is
// the floor there: no floor or ceil on the path of every triangle.
bool find_pixel_span(double low, double high, int count, int* first, int* last) {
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
bool find_pixel_box(int width, int height, const view_point* corner, int* left, int* right, int* top,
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

// The smaller and the larger of two, without the C library's care for NaN.
float lower(float a, float b) { return b < a ? b : a; }
float higher(float a, float b) { return b > a ? b : a; }

// Where a side of a triangle crosses the row through y, as the column
// at + (y - at_y) * run, widened by a margin.
struct side_crossing {
    double at = 0;
    double at_y = 0;
    double run = 0;  // columns per row along it
};

double find_crossing(const side_crossing& side, double y) { return side.at + (y - side.at_y) * side.run; }

int tiles_for(int pixels) { return (pixels + tile_side - 1) / tile_side; }

int blocks_for(int tiles) { return (tiles + block_tiles - 1) / block_tiles; }

// Pixels along each side of a block.
constexpr int block_side = block_tiles * tile_side;

// How many times a tile's floor can fail to reject a large triangle before
// it is worked out again from the tile's own pixels.
constexpr std::uint32_t floor_refresh_every = 128;

// The same for a block, whose floor is worked out again from its tiles'.
constexpr std::uint32_t block_refresh_every = 16;

// The triangle's height as a plane over the picture, with how far the
// pixels' own sums can stray from it, for weighing whole tiles at once.
struct height_plane {
    bool usable = false;
    double at_x = 0, at_y = 0, at_zero = 0;  // height = at_zero + at_x * x + at_y * y
    double slack = 0;
};

height_plane find_height_plane(const depth_picture& picture, const view_point& a, const view_point& b,
                               const view_point& c, double sign, double whole) {
    height_plane plane;
    // The pixels' sums round at the size of the coordinates' squares, and
    // that over the triangle's area: a margin far wider than those errors.
    double reach = std::max(1, std::max(picture.width, picture.height));
    for (const view_point* corner : {&a, &b, &c}) {
        reach = std::max(reach, std::max(std::fabs(corner->x), std::fabs(corner->y)));
    }
    reach *= 2;
    const double heights = std::fabs(double{a.height}) + std::fabs(double{b.height}) + std::fabs(double{c.height});
    plane.slack = 1e-12 * reach * reach * heights / whole;
    // A triangle thinner than the rounding of its own sums is left to its pixels.
    if (!(whole > 1e-6 * reach * reach) || !std::isfinite(plane.slack)) return plane;
    plane.at_x = sign * ((b.y - c.y) * a.height + (c.y - a.y) * b.height + (a.y - b.y) * c.height) / whole;
    plane.at_y = sign * ((c.x - b.x) * a.height + (a.x - c.x) * b.height + (b.x - a.x) * c.height) / whole;
    plane.at_zero = a.height - plane.at_x * a.x - plane.at_y * a.y;
    plane.slack += 1e-12 * (std::fabs(plane.at_zero) + (std::fabs(plane.at_x) + std::fabs(plane.at_y)) * reach);
    // Far beyond the picture the columns of a band are not worked out closely enough.
    plane.usable = reach < 1e7 && std::isfinite(plane.at_x) && std::isfinite(plane.at_y) &&
                   std::isfinite(plane.at_zero) && std::isfinite(plane.slack);
    return plane;
}

// The highest height the triangle can give a pixel centre in the box
// [x0, x1] x [y0, y1], at most its highest corner, as the heights' order.
std::uint32_t bound_height_order(const height_plane& plane, float highest, double x0, double x1, double y0,
                                 double y1) {
    const double x = plane.at_x > 0 ? x1 : x0;
    const double y = plane.at_y > 0 ? y1 : y0;
    const double bound = plane.at_zero + plane.at_x * x + plane.at_y * y + plane.slack;
    if (!(bound < highest)) return height_order(highest);
    // One order above the float nearest the bound: rounding to a float keeps
    // the order of values, and a pixel's -0 and +0 are one order apart.
    return height_order(static_cast<float>(bound)) + 1;
}

// Columns per row along each side of a triangle, from corner i to corner
// i + 1 (0 along a row), worked out once for all its bands.
void find_side_runs(const view_point* corner, double* run) {
    for (int side = 0; side < 3; ++side) {
        const view_point& p = corner[side];
        const view_point& q = corner[(side + 1) % 3];
        run[side] = p.y == q.y ? 0 : (q.x - p.x) / (q.y - p.y);
    }
}

// The columns (as numbers, widened by one) where the triangle, with its
// sides' runs, can meet the rows between y0 and y1; false where it meets
// none of them.
bool find_band_columns(const view_point* corner, const double* run, double y0, double y1, double* low,
                       double* high) {
    double least = std::numeric_limits<double>::infinity();
    double most = -least;
    for (int side = 0; side < 3; ++side) {
        const view_point& p = corner[side];
        const view_point& q = corner[(side + 1) % 3];
        const double from = std::max(y0, std::min(p.y, q.y));
        const double to = std::min(y1, std::max(p.y, q.y));
        if (!(from <= to)) continue;
        if (p.y == q.y) {
            least = std::min(least, std::min(p.x, q.x));
            most = std::max(most, std::max(p.x, q.x));
            continue;
        }
        for (double y : {from, to}) {
            const double x = p.x + (y - p.y) * run[side];
            least = std::min(least, x);
            most = std::max(most, x);
        }
    }
    if (!(least <= most)) return false;
    *low = least - 1;
    *high = most + 1;
    return true;
}

// A triangle as each of its pixels needs it.
struct pixel_drawing {
    const drawn_triangle* triangle = nullptr;
    const height_span* heights = nullptr;
    double sign = 1;   // inside is where the three sides' sums, times this, are at least 0
    double whole = 0;  // twice the triangle's area
    float lowest = 0;
    float highest = 0;
    std::uint64_t above_all = 0;  // a cell at or above this holds as much as the triangle can give it anywhere
    std::uint32_t top_colour = 0xffffff;  // the most its shaded colour can be, packed
    // Where its corners' normals are one: the most its shade from the normal
    // can be, so that the most its colour can be at a height is known.
    bool one_normal = false;
    double top_normal_shade = 1;
    const height_plane* plane = nullptr;  // the triangle's height as a plane, for a large one
    std::uint32_t lowest_order = 0;
    bool one_worker = false;
    const corner_normals* later = nullptr;  // finds the corners' normals, where they are not in triangle
};

// The three sides' sums at a pixel centre, measured so that inside is where
// all three are at least 0.
struct pixel_weights {
    double a, b, c;
};

// The height whose order height_order gives.
float height_of_order(std::uint32_t order) {
    const std::uint32_t bits = (order & 0x80000000u) != 0 ? order & 0x7fffffffu : ~order;
    float height;
    std::memcpy(&height, &bits, sizeof height);
    return height;
}

// The most the colour of a triangle whose corners' normals are one can be
// at a pixel of this height, as draw_inside shades it.
std::uint32_t top_colour_at(const pixel_drawing& drawing, float height) {
    const double height_shade = shade_of_height((height - drawing.heights->low) * drawing.heights->scale);
    return shade_colour(drawing.triangle->colour, drawing.top_normal_shade * height_shade);
}

// The sums at (x, y); false when the centre lies outside the triangle.
inline bool weigh_pixel(const drawn_triangle& triangle, double sign, double x, double y, pixel_weights* weights) {
    const view_point& a = triangle.corner[0];
    const view_point& b = triangle.corner[1];
    const view_point& c = triangle.corner[2];
    weights->a = sign * edge_side(b, c, x, y);
    weights->b = sign * edge_side(c, a, x, y);
    weights->c = sign * edge_side(a, b, x, y);
    return !(weights->a < 0 || weights->b < 0 || weights->c < 0);
}

// Draws the triangle into a pixel whose centre lies inside it, with these
// sums, whose cell is cell and holds held (its mark left out), where the
// triangle lies above it there. With finds_normals, the corners' normals are
// found by drawing.later now.
template <bool finds_normals>
inline void draw_inside(const pixel_drawing& drawing, const pixel_weights& weights, std::uint64_t held,
                        std::atomic<std::uint64_t>* cell) {
    const drawn_triangle& triangle = *drawing.triangle;
    const double wa = weights.a, wb = weights.b, wc = weights.c;
    float height = static_cast<float>(
        (wa * triangle.corner[0].height + wb * triangle.corner[1].height + wc * triangle.corner[2].height) /
        drawing.whole);
    height = lower(drawing.highest, higher(drawing.lowest, height));
    const std::uint64_t order = std::uint64_t{height_order(height)} << 32;
    // Higher already, or as high in a colour this triangle can't pass.
    if (held >= (order | drawing.top_colour)) return;
    const double height_shade = shade_of_height((height - drawing.heights->low) * drawing.heights->scale);
    // As high, where the most its colour can be at this height is no more
    // than the pixel's: a stack of level copies meets that at every pixel.
    if (!finds_normals && drawing.one_normal && (held >> 32) == (order >> 32) &&
        held >= (order | shade_colour(triangle.colour, drawing.top_normal_shade * height_shade))) {
        return;
    }
    const double(*corner_normal)[3] = triangle.normal;
    double found[3][3];
    if (finds_normals) {
        drawing.later->find(drawing.later->context, found);
        corner_normal = found;
    }
    double normal[3];
    for (int axis = 0; axis < 3; ++axis) {
        normal[axis] = (wa * corner_normal[0][axis] + wb * corner_normal[1][axis] + wc * corner_normal[2][axis]) /
                       drawing.whole;
    }
    double shade = 1;
    if (normal[0] != 0 || normal[1] != 0 || normal[2] != 0) shade = shade_of_normal(normal);
    shade *= height_shade;
    raise_cell(cell, order | shade_colour(triangle.colour, shade), drawing.one_worker);
}

// Draws the triangle into the pixel whose centre is (x, y) and whose cell is
// cell, holding held (its mark left out), where the centre lies inside it.
// 1 when it does or the pixel already holds as much as the triangle can
// give it anywhere (either way it holds at least the triangle's lowest
// now), else 0.
// With its plane (weighs_plane), a large triangle's pixel holding more than
// the plane reaches at its centre (and at least the lowest corner) is passed
// over before its sides' sums.
template <bool weighs_plane>
inline int draw_pixel(const pixel_drawing& drawing, double x, double y, std::uint64_t held,
                      std::atomic<std::uint64_t>* cell) {
    if (held >= drawing.above_all) return 1;
    if (weighs_plane) {
        const height_plane& plane = *drawing.plane;
        const double bound = plane.at_zero + plane.at_x * x + plane.at_y * y + plane.slack;
        // One order above the float nearest the bound, as for a tile; a
        // pixel holding more than that holds more than the triangle there.
        const std::uint32_t reached = std::max(height_order(static_cast<float>(bound)) + 1, drawing.lowest_order);
        if (bound < drawing.highest && (held >> 32) > reached) return 1;
        // At most as high as the pixel, with no greater colour at that
        // height: level copies, one just under another, meet this at most pixels.
        if (drawing.one_normal) {
            const std::uint32_t most = height_order(lower(drawing.highest, static_cast<float>(bound)));
            const std::uint32_t held_order = static_cast<std::uint32_t>(held >> 32);
            if (held_order >= std::max(most, drawing.lowest_order) &&
                held >= (std::uint64_t{held_order} << 32 | top_colour_at(drawing, height_of_order(held_order)))) {
                return 1;
            }
        }
    }
    pixel_weights weights;
    if (!weigh_pixel(*drawing.triangle, drawing.sign, x, y, &weights)) return 0;
    draw_inside<false>(drawing, weights, held, cell);
    return 1;
}

// A triangle whose box holds at most this many pixels has each of them tested
// straight away: working out its sides' crossings and its tiles costs more.
constexpr int small_box_pixels = 16;

// Asks for a cell from memory ahead of its use, where the compiler can.
inline void fetch_ahead(const std::atomic<std::uint64_t>* cell) {
#if defined(__GNUC__)
    __builtin_prefetch(cell);
#else
    (void)cell;
#endif
}

// Whether a triangle whose box is columns x rows pixels, twice as large as
// whole, is walked by columns: one taller than wide whose rows would hold
// fewer than two pixels each, on the average, has fewer columns to work out.
bool walks_by_columns(double whole, int columns, int rows) { return rows > columns && whole < 4.0 * rows; }

// A ring's pixel around a mark: 1 white, 2 black, 0 none.
int ring_at(int dx, int dy) {
    const int distance = dx * dx + dy * dy;
    if (distance <= 2) return 2;
    if (distance <= 8) return 1;
    if (distance <= 18) return 2;
    return 0;
}
constexpr int ring_reach = 4;


// The picture as a walk over a triangle sees it: spans of pixels along u,
// bands of tile_side spans across v. By rows u is the column and v the row;
// by columns u is the row and v the column, for a thin triangle taller than
// wide, whose rows would each hold a pixel centre or none.
template <bool by_columns>
struct walk_axes {
    // A point with its coordinates as the walk names them.
    static view_point turn(const view_point& point) {
        return by_columns ? view_point{point.y, point.x, point.height} : point;
    }
    static height_plane turn(const height_plane& plane) {
        height_plane turned = plane;
        if (by_columns) std::swap(turned.at_x, turned.at_y);
        return turned;
    }
    static int spans_across(const depth_picture& picture) { return by_columns ? picture.height : picture.width; }
    static int bands_across(const depth_picture& picture) { return by_columns ? picture.width : picture.height; }
    // The cells from one pixel of a span to the next.
    static std::size_t cell_step(const depth_picture& picture) {
        return by_columns ? static_cast<std::size_t>(picture.width) : 1;
    }
    // The first cell of span v.
    static std::atomic<std::uint64_t>* span_cells(const depth_picture& picture, int v) {
        return picture.cells.get() +
               (by_columns ? static_cast<std::size_t>(v) : static_cast<std::size_t>(v) * picture.width);
    }
    static std::size_t tile_at(const depth_picture& picture, int tile_u, int tile_v) {
        return by_columns ? static_cast<std::size_t>(tile_u) * picture.tiles_across + tile_v
                          : static_cast<std::size_t>(tile_v) * picture.tiles_across + tile_u;
    }
    static std::size_t block_at(const depth_picture& picture, int block_u, int block_v) {
        return by_columns ? static_cast<std::size_t>(block_u) * picture.blocks_across + block_v
                          : static_cast<std::size_t>(block_v) * picture.blocks_across + block_u;
    }
};

// The least that every pixel of the tile holds now (its mark left out), 0
// where one holds nothing.
std::uint64_t find_tile_floor(const depth_picture& picture, int tile_x, int tile_y) {
    const int x0 = tile_x * tile_side;
    const int y0 = tile_y * tile_side;
    const int x1 = std::min(x0 + tile_side, picture.width);
    const int y1 = std::min(y0 + tile_side, picture.height);
    // The tile's rows are a row of the picture apart, and in a large picture
    // each is a miss of its own: all of them are asked for before the first
    // is waited on. Its cells in a row cover at most three lines of 64 bytes.
    for (int y = y0; y < y1; ++y) {
        const std::atomic<std::uint64_t>* cells = picture.cells.get() + static_cast<std::size_t>(y) * picture.width;
        fetch_ahead(cells + x0);
        fetch_ahead(cells + (x0 + x1) / 2);
        fetch_ahead(cells + x1 - 1);
    }
    std::uint64_t lowest = ~std::uint64_t{0};
    for (int y = y0; y < y1; ++y) {
        const std::atomic<std::uint64_t>* cells = picture.cells.get() + static_cast<std::size_t>(y) * picture.width;
        for (int x = x0; x < x1; ++x) lowest = std::min(lowest, cells[x].load(std::memory_order_relaxed) & ~mark_bit);
    }
    return lowest;
}

// The columns, from *from to *to, where the triangle can meet the rows
// first_row to last_row of the walk between left and right; false for none.
inline bool find_weighed_columns(const view_point* corner, const double* side_runs, int first_row, int last_row,
                                 int left, int right, int* from, int* to) {
    double low, high;
    if (!find_band_columns(corner, side_runs, first_row + 0.5 - 1e-6, last_row + 0.5 + 1e-6, &low, &high)) {
        return false;
    }
    if (!(low <= right) || !(high >= left)) return false;
    *from = low <= left ? left : static_cast<int>(low);
    *to = high >= right ? right : static_cast<int>(high);
    return true;
}

// A tile or a block as a triangle weighs it: its floor, its visits and how
// often a visit works the floor out again, and its columns from start, side
// wide.
struct weighed_region {
    std::atomic<std::uint64_t>* floor;
    std::atomic<std::uint32_t>* visits;
    std::uint32_t refresh_every;
    int start;
    int side;
};

// Whether the triangle can't raise anything the region holds: by its floor
// against most (the most the triangle can give a cell), or by
// the highest the plane reaches over its part of the columns from to to and
// of the rows y0 to y1. The visits that fail to show it are counted without
// a locked addition (one lost to another worker only puts the refresh off),
// and every refresh_every-th has the floor worked out again by find_floor.
template <typename floor_finder>
bool lies_below(const weighed_region& region, const height_plane& plane, std::uint64_t most, float highest,
                int from, int to, double y0, double y1, floor_finder find_floor) {
    std::uint64_t held = region.floor->load(std::memory_order_relaxed);
    if (most <= held) return true;
    const double x0 = std::max(from, region.start) + 0.5;
    const double x1 = std::min(to, region.start + region.side - 1) + 0.5;
    const std::uint32_t order = bound_height_order(plane, highest, x0, x1, y0, y1);
    // Under the plane's bound every value is below it, whatever its colour.
    const std::uint64_t bound = order == static_cast<std::uint32_t>(most >> 32) ? most : std::uint64_t{order} << 32;
    const std::uint32_t visit = bound > held ? region.visits->load(std::memory_order_relaxed) : 0;
    if (bound > held) region.visits->store(visit + 1, std::memory_order_relaxed);
    if (bound > held && visit % region.refresh_every == region.refresh_every - 1) {
        const std::uint64_t found = find_floor();
        raise_floor(region.floor, found);
        held = std::max(held, found);
    }
    return bound <= held;
}

// A colour packed as shade_colour packs it.
std::uint32_t pack_colour(rgb_colour colour) {
    return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

// The bits of a double, to keep it in an atomic word, and back.
std::uint64_t bits_of(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double value_of(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The least, over the pixel centres of the tile at tile_x, tile_y (the picture's), that a
// triangle with plane and highest corner gives each of them at least once it
// has covered them: its plane less the slack, or its highest corner.
double find_least_under(const depth_picture& picture, int tile_x, int tile_y, const height_plane& plane,
                        float highest) {
    const double x0 = tile_x * tile_side + 0.5;
    const double y0 = tile_y * tile_side + 0.5;
    const double x1 = std::min(tile_x * tile_side + tile_side, picture.width) - 0.5;
    const double y1 = std::min(tile_y * tile_side + tile_side, picture.height) - 0.5;
    const double least = plane.at_zero + plane.at_x * (plane.at_x > 0 ? x0 : x1) +
                         plane.at_y * (plane.at_y > 0 ? y0 : y1) - plane.slack;
    return std::min(least, static_cast<double>(highest));
}

// Keeps plane, the picture's, with its triangle's highest corner as the
// occluder of the tile at tile_x, tile_y, unless the one it has gives the tile's pixels more at
// least. The occluder's version is odd while it is written, so a reader
// that sees the same even version before and after its reads has read one
// occluder whole.
void hold_occluder(depth_picture* picture, int tile_x, int tile_y, const height_plane& plane,
                   const pixel_drawing& drawing) {
    const std::size_t at = static_cast<std::size_t>(tile_y) * picture->tiles_across + tile_x;
    tile_occluder* occluder = &picture->occluders[at];
    std::uint32_t version = occluder->version.load(std::memory_order_relaxed);
    // Odd while another keeps one; the last versions are never reached, so
    // a version names one occluder.
    if ((version & 1) != 0 || version > 0xfffffff0u) return;
    const double least = find_least_under(*picture, tile_x, tile_y, plane, drawing.highest);
    // Another worker may be keeping one now: the least read is still one that was kept.
    if (version != 0 && !(least > value_of(occluder->plane[5].load(std::memory_order_relaxed)))) return;
    if (!occluder->version.compare_exchange_strong(version, version + 1, std::memory_order_relaxed)) return;
    // Each store releases the odd version before it: a reader that takes any
    // of the new words then reads a version that differs from its first.
    const double values[7] = {plane.at_x,   plane.at_y,    plane.at_zero,
                              plane.slack,  drawing.highest, least,
                              drawing.one_normal ? drawing.top_normal_shade : -1.0};
    for (int i = 0; i < 7; ++i) occluder->plane[i].store(bits_of(values[i]), std::memory_order_release);
    occluder->plane[7].store(pack_colour(drawing.triangle->colour), std::memory_order_release);
    occluder->version.store(version + 2, std::memory_order_release);
}

// The most a level triangle's top shade from the normal (top_normal_shade)
// can be, in the colour of the tile at's occluder (colour), for it to give
// no pixel of the tile a greater colour at the height the pixel holds: for
// each channel of each pixel, the shade at which the channel would round
// above the pixel's, a little less. Worked out once for each occluder kept.
double find_shade_room(depth_picture* picture, std::size_t at, std::uint32_t version, rgb_colour colour,
                       const height_span& heights) {
    tile_occluder& occluder = picture->occluders[at];
    const std::uint64_t known = occluder.shade_room.load(std::memory_order_relaxed);
    float room;
    if (known >> 32 == version) {
        const std::uint32_t bits = static_cast<std::uint32_t>(known);
        std::memcpy(&room, &bits, sizeof room);
        return room;
    }
    const int tile_x = static_cast<int>(at % static_cast<std::size_t>(picture->tiles_across));
    const int tile_y = static_cast<int>(at / static_cast<std::size_t>(picture->tiles_across));
    const int x0 = tile_x * tile_side;
    const int y0 = tile_y * tile_side;
    const int x1 = std::min(x0 + tile_side, picture->width);
    const int y1 = std::min(y0 + tile_side, picture->height);
    const std::uint8_t channels[3] = {colour.red, colour.green, colour.blue};
    double most = std::numeric_limits<double>::infinity();
    for (int y = y0; y < y1; ++y) {
        const std::atomic<std::uint64_t>* cells = picture->cells.get() + static_cast<std::size_t>(y) * picture->width;
        for (int x = x0; x < x1; ++x) {
            const std::uint64_t held = cells[x].load(std::memory_order_relaxed) & ~mark_bit;
            const double height_shade =
                shade_of_height((height_of_order(static_cast<std::uint32_t>(held >> 32)) - heights.low) * heights.scale);
            for (int channel = 0; channel < 3; ++channel) {
                const std::uint32_t own = static_cast<std::uint32_t>(held >> (16 - 8 * channel)) & 0xff;
                // A channel of 0 stays 0, and one at 255 can't be passed.
                if (channels[channel] == 0 || own == 255) continue;
                most = std::min(most, (own + 0.5) / (channels[channel] * height_shade));
            }
        }
    }
    // Far wider than the rounding of the shade's products and sums.
    most *= 1 - 0x1p-30;
    room = static_cast<float>(most);
    if (room > most) room = std::nextafter(room, 0.0f);
    std::uint32_t bits;
    std::memcpy(&bits, &room, sizeof bits);
    occluder.shade_room.store(std::uint64_t{version} << 32 | bits, std::memory_order_relaxed);
    return room;
}

// The step between floats of magnitudes up to most (not below 0), at
// least: those of [2^e, 2^(e+1)) are 2^(e-23) apart, the smallest 2^-149.
// Made from most's exponent field, with no call on the path of every tile.
double float_step_at(double most) {
    const std::uint64_t exponent = bits_of(most * (1 + 0x1p-40)) >> 52 & 0x7ff;
    return value_of((std::max<std::uint64_t>(exponent, 1023 - 149 + 23) - 23) << 52);
}

// Whether a triangle with plane (the walk's) and highest corner gives every
// pixel centre of [x0, x1] x [y0, y1] (the walk's) less than the tile's
// occluder left there: at each the occluder's triangle left at least the
// least of its plane (less its slack) and its highest corner, and the
// triangle gives at most the least of its plane (with its slack) and its
// highest corner; rounded to floats the first stays above the second where
// it is above by a float step of their size and the rounding of these sums.
// Both planes are linear, so the most is at a corner of the box.
template <bool by_columns>
bool lies_under_occluder(depth_picture* picture, std::size_t at, const height_plane& plane,
                         const pixel_drawing& drawing, double x0, double x1, double y0, double y1) {
    const tile_occluder& occluder = picture->occluders[at];
    const std::uint32_t version = occluder.version.load(std::memory_order_acquire);
    if (version == 0 || (version & 1) != 0) return false;
    // Taken in order, each word before the version is read again.
    double held[7];
    for (int i = 0; i < 7; ++i) held[i] = value_of(occluder.plane[i].load(std::memory_order_acquire));
    const std::uint64_t held_colour = occluder.plane[7].load(std::memory_order_acquire);
    if (occluder.version.load(std::memory_order_relaxed) != version) return false;
    const double at_x = by_columns ? held[1] : held[0];
    const double at_y = by_columns ? held[0] : held[1];
    const double rise_x = plane.at_x - at_x;
    const double rise_y = plane.at_y - at_y;
    const double rise = plane.at_zero - held[2] + rise_x * (rise_x > 0 ? x1 : x0) + rise_y * (rise_y > 0 ? y1 : y0);
    const double reach =
        plane.at_zero + plane.at_x * (plane.at_x > 0 ? x1 : x0) + plane.at_y * (plane.at_y > 0 ? y1 : y0) + plane.slack;
    const double top = std::min(static_cast<double>(drawing.highest), reach);
    const double far_x = std::max(std::fabs(x0), std::fabs(x1));
    const double far_y = std::max(std::fabs(y0), std::fabs(y1));
    const double own = std::fabs(plane.at_zero) + std::fabs(plane.at_x) * far_x + std::fabs(plane.at_y) * far_y;
    const double other = std::fabs(held[2]) + std::fabs(at_x) * far_x + std::fabs(at_y) * far_y;
    const double rounding = (own + other) * 0x1p-40 + 0x1p-148;
    const double gap = rounding + float_step_at(std::max(std::max(own + plane.slack, other + held[3]), -held[4]));
    if (rise + plane.slack + held[3] + gap < 0 && top + gap < held[4]) return true;
    // At most as high, rounded to floats, as the occluder's triangle left each
    // pixel: then a level copy in the same colour, whose shade from the
    // normal is within the room the tile's pixels leave, passes none of them.
    if (!drawing.one_normal || held[6] < 0 || held_colour != pack_colour(drawing.triangle->colour)) return false;
    if (!(rise + plane.slack + held[3] + rounding < 0)) return false;
    if (!(drawing.highest <= held[4] || reach + rounding <= held[4])) return false;
    return drawing.top_normal_shade <=
           find_shade_room(picture, at, version, drawing.triangle->colour, *drawing.heights);
}

// The least that every tile of the block holds, by their floors.
std::uint64_t find_block_floor(const depth_picture& picture, int block_x, int block_y) {
    const int x0 = block_x * block_tiles;
    const int y0 = block_y * block_tiles;
    const int x1 = std::min(x0 + block_tiles, picture.tiles_across);
    const int y1 = std::min(y0 + block_tiles, picture.tiles_down);
    std::uint64_t lowest = ~std::uint64_t{0};
    for (int y = y0; y < y1; ++y) {
        const std::atomic<std::uint64_t>* floors =
            picture.tile_floors.get() + static_cast<std::size_t>(y) * picture.tiles_across;
        for (int x = x0; x < x1; ++x) lowest = std::min(lowest, floors[x].load(std::memory_order_relaxed));
    }
    return lowest;
}

// Decides for each block of the block row that the triangle can reach
// whether it lies below all the block holds (below[] 1, else 0; the others
// keep 0), refreshing a block's floor now and then from its tiles'. False
// when no block is left to draw into. Corners, plane, rows and columns are
// the walk's; first_row and last_row are the rows of the block row the
// triangle's box holds.
template <bool by_columns>
bool weigh_block_row(depth_picture* picture, const height_plane& plane, const view_point* corner,
                     const double* side_runs, std::uint64_t most, float highest, int first_row, int last_row,
                     int left, int right, int first_block, signed char* below) {
    using axes = walk_axes<by_columns>;
    int from, to;
    if (!find_weighed_columns(corner, side_runs, first_row, last_row, left, right, &from, &to)) return false;
    const int block_y = first_row / block_side;
    bool open = false;
    for (int block_x = from / block_side; block_x <= to / block_side; ++block_x) {
        const std::size_t block = axes::block_at(*picture, block_x, block_y);
        const weighed_region region{&picture->block_floors[block], &picture->block_visits[block], block_refresh_every,
                                    block_x * block_side, block_side};
        const bool lower = lies_below(region, plane, most, highest, from, to, first_row + 0.5,
                                      last_row + 0.5, [&] {
                                          return by_columns ? find_block_floor(*picture, block_y, block_x)
                                                            : find_block_floor(*picture, block_x, block_y);
                                      });
        below[block_x - first_block] = lower ? 1 : 0;
        open = open || !lower;
    }
    return open;
}

// Decides for each tile of the band that the triangle can reach whether it
// lies below all the tile holds (below[] 1, else 0; -1 for the tiles it
// can't reach), refreshing a tile's floor now and then from its pixels.
// False when no tile is left to draw into. The tiles it weighed, counted
// from first_tile, widen [*weighed_low, *weighed_high]; the first and last
// it doesn't lie below are *open_low and *open_high. The tiles of a block
// that block_below (counted from first_block) marks 1 are below without
// reading their floors. Corners, plane, rows and columns are the walk's.
template <bool by_columns>
bool weigh_band_tiles(depth_picture* picture, const pixel_drawing& drawing, const height_plane& plane,
                      const view_point* corner, const double* side_runs, int first_row, int last_row, int left, int right,
                      int first_tile, signed char* below, const signed char* block_below, int first_block,
                      int* weighed_low, int* weighed_high, int* open_low, int* open_high) {
    using axes = walk_axes<by_columns>;
    int from, to;
    if (!find_weighed_columns(corner, side_runs, first_row, last_row, left, right, &from, &to)) return false;
    const int tile_y = first_row / tile_side;
    int first_open = -1, last_open = -2;
    *weighed_low = std::min(*weighed_low, from / tile_side - first_tile);
    *weighed_high = std::max(*weighed_high, to / tile_side - first_tile);
    const int last_tile = to / tile_side;
    for (int tile_x = from / tile_side; tile_x <= last_tile; ++tile_x) {
        if (block_below[tile_x / block_tiles - first_block] == 1) {
            const int block_end = std::min(last_tile, (tile_x / block_tiles + 1) * block_tiles - 1);
            std::fill(below + (tile_x - first_tile), below + (block_end + 1 - first_tile), static_cast<signed char>(1));
            tile_x = block_end;
            continue;
        }
        const std::size_t tile = axes::tile_at(*picture, tile_x, tile_y);
        const weighed_region region{&picture->tile_floors[tile], &picture->tile_visits[tile], floor_refresh_every,
                                    tile_x * tile_side, tile_side};
        bool lower = lies_below(region, plane, drawing.above_all, drawing.highest, from, to, first_row + 0.5,
                                last_row + 0.5, [&] {
            return by_columns ? find_tile_floor(*picture, tile_y, tile_x) : find_tile_floor(*picture, tile_x, tile_y);
        });
        if (!lower && picture->weighs_blocks) {
            lower = lies_under_occluder<by_columns>(picture, tile, plane, drawing,
                                                    std::max(from, tile_x * tile_side) + 0.5,
                                                    std::min(to, tile_x * tile_side + tile_side - 1) + 0.5,
                                                    first_row + 0.5, last_row + 0.5);
        }
        below[tile_x - first_tile] = lower ? 1 : 0;
        if (!lower) {
            if (first_open < 0) first_open = tile_x - first_tile;
            last_open = tile_x - first_tile;
        }
    }
    *open_low = first_open;
    *open_high = last_open;
    return first_open >= 0;
}

// A triangle's pixel box: the columns left to right and the rows top to bottom.
struct pixel_box {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Draws a triangle a band of tile_side rows (or columns) at a time: in each
// row the columns that can hold pixel centres inside it, passing over the
// tiles whose floors lie above it. box and plane are the picture's; the
// walk turns them, and the pixels' own test is the picture's.
template <bool by_columns>
void draw_by_bands(depth_picture* picture, const pixel_drawing& drawing, const pixel_box& box,
                   const height_plane& picture_plane, std::uint32_t lowest_order) {
    using axes = walk_axes<by_columns>;
    const drawn_triangle& triangle = *drawing.triangle;
    const view_point corner[3] = {axes::turn(triangle.corner[0]), axes::turn(triangle.corner[1]),
                                  axes::turn(triangle.corner[2])};
    const view_point& a = corner[0];
    const view_point& b = corner[1];
    const view_point& c = corner[2];
    const int left = by_columns ? box.top : box.left;
    const int right = by_columns ? box.bottom : box.right;
    const int top = by_columns ? box.left : box.top;
    const int bottom = by_columns ? box.right : box.bottom;
    const height_plane plane = axes::turn(picture_plane);
    // Turned, the corners go round the other way.
    const double sign = by_columns ? -drawing.sign : drawing.sign;
    const std::size_t step = axes::cell_step(*picture);
    const view_point* from[3] = {&b, &c, &a};
    const view_point* to[3] = {&c, &a, &b};
    const int first_tile = left / tile_side;
    const int tile_count = right / tile_side - first_tile + 1;
    // Each tile of a band of rows: whether the triangle lies below all it
    // holds (-1 not yet known), and its pixels inside. Room on the stack for
    // a row of tiles of pictures up to 8,192 pixels across: a sliver across
    // a large picture would otherwise take two allocations of its own.
    constexpr int tiles_on_stack = 512;
    signed char below_on_stack[tiles_on_stack];
    int covered_on_stack[tiles_on_stack];
    std::vector<signed char> below_held;
    std::vector<int> covered_held;
    signed char* below = below_on_stack;
    int* covered = covered_on_stack;
    if (tile_count > tiles_on_stack) {
        below_held.resize(static_cast<std::size_t>(tile_count));
        covered_held.resize(static_cast<std::size_t>(tile_count));
        below = below_held.data();
        covered = covered_held.data();
    }
    // Each block of a block row: whether the triangle lies below all it
    // holds (1), else 0; only the bands of a triangle with a plane read them.
    const int first_block = left / block_side;
    const int block_count = right / block_side - first_block + 1;
    constexpr int blocks_on_stack = tiles_on_stack / block_tiles;
    signed char block_below_on_stack[blocks_on_stack];
    std::vector<signed char> block_below_held;
    signed char* block_below = block_below_on_stack;
    if (plane.usable) {
        if (block_count > blocks_on_stack) {
            block_below_held.resize(static_cast<std::size_t>(block_count));
            block_below = block_below_held.data();
        }
        std::fill(block_below, block_below + block_count, static_cast<signed char>(0));
    }
    double reach = std::max(1, std::max(picture->width, picture->height));
    for (const view_point* point : {&a, &b, &c}) {
        reach = std::max(reach, std::max(std::fabs(point->x), std::fabs(point->y)));
    }
    const double slack = 1e-6 * reach;
    // Where each side crosses a row, as a column: far closer than the
    // margin, which only widens the columns the pixels' own test looks at.
    // The columns inside start at one or two sides' crossings and end at
    // the others'; a side along a row holds all of a row or none. Where
    // only one side starts (or ends) them, it stands for both.
    side_crossing starts[2], ends[2];
    int start_count = 0, end_count = 0;
    const view_point* along_row[2] = {nullptr, nullptr};
    for (int side = 0; side < 3; ++side) {
        const double rise = to[side]->y - from[side]->y;
        const double turn = -sign * rise;
        if (turn == 0) {
            along_row[0] = from[side];
            along_row[1] = to[side];
            continue;
        }
        const double run = (to[side]->x - from[side]->x) / rise;
        if (turn > 0) starts[start_count++] = side_crossing{from[side]->x - 0.5 - slack, from[side]->y, run};
        else ends[end_count++] = side_crossing{from[side]->x - 0.5 + slack, from[side]->y, run};
    }
    // A triangle with area has a side of each kind.
    if (start_count == 1) starts[1] = starts[0];
    if (end_count == 1) ends[1] = ends[0];
    // Only the bands of a triangle with a plane are weighed.
    double side_runs[3] = {0, 0, 0};
    if (plane.usable) find_side_runs(corner, side_runs);
    const int spans_across = axes::spans_across(*picture);
    const int bands_across = axes::bands_across(*picture);
    // Each band sets these back for the tiles it looked at, so a long
    // sliver doesn't pay for every tile of its box in every band.
    std::fill(below, below + tile_count, static_cast<signed char>(-1));
    std::fill(covered, covered + tile_count, 0);
    // A triangle smaller than a block passes over too few tiles a block row
    // to pay for weighing its blocks: a long sliver meets a block or two in each.
    const bool weighs_blocks = plane.usable && picture->weighs_blocks && drawing.whole > 2.0 * block_side * block_side;
    int block_row_end = 0;  // the first row past the block row weighed last
    for (int band = top / tile_side * tile_side; band <= bottom; band += tile_side) {
        if (weighs_blocks && band >= block_row_end) {
            const int block_row = band / block_side * block_side;
            block_row_end = block_row + block_side;
            std::fill(block_below, block_below + block_count, static_cast<signed char>(0));
            if (!weigh_block_row<by_columns>(picture, plane, corner, side_runs, drawing.above_all, drawing.highest,
                                             std::max(block_row, top), std::min(block_row_end - 1, bottom), left,
                                             right, first_block, block_below)) {
                band = block_row_end - tile_side;
                continue;
            }
        }
        const int first_row = std::max(band, top);
        const int last_row = std::min(band + tile_side - 1, bottom);
        int touched_low = tile_count, touched_high = -1;
        int open_low = 0, open_high = 0;
        if (plane.usable && !weigh_band_tiles<by_columns>(picture, drawing, plane, corner, side_runs,
                                                          first_row, last_row, left, right,
                                                          first_tile, below, block_below, first_block,
                                                          &touched_low, &touched_high, &open_low, &open_high)) {
            for (int tile = touched_low; tile <= touched_high; ++tile) below[tile] = -1;
            continue;
        }
        // The rows of the band are held to the tiles from the first to the
        // last that the triangle doesn't lie below: one under what is drawn
        // would walk each row across the others a tile at a time. Every pixel
        // centre inside the triangle lies in a weighed tile; the rows'
        // crossings, wider by their margin, can reach beyond.
        int band_left = left, band_right = right;
        if (plane.usable && picture->weighs_blocks) {
            band_left = std::max(left, (first_tile + open_low) * tile_side);
            band_right = std::min(right, (first_tile + open_high) * tile_side + tile_side - 1);
        }
        // The columns of each row of the band first, their cells asked for
        // from memory together: a thin triangle's rows each wait on a cell of
        // their own otherwise. The rows with columns are listed without a
        // branch: a sliver's rows hold a pixel centre or none by chance.
        int open_rows = 0;
        int row_at[tile_side], row_low[tile_side], row_high[tile_side];
        for (int row = first_row; row <= last_row; ++row) {
            const double y = row + 0.5;
            // The columns inside all three sides along this row, a column wider
            // each way than worked out: the pixels' own test decides.
            double low = std::max(static_cast<double>(band_left),
                                  std::max(find_crossing(starts[0], y), find_crossing(starts[1], y)));
            double high = std::min(static_cast<double>(band_right),
                                   std::min(find_crossing(ends[0], y), find_crossing(ends[1], y)));
            if (along_row[0] != nullptr && sign * edge_side(*along_row[0], *along_row[1], 0.5, y) < 0) high = -1;
            // Within [left - 1, right + 1] a conversion cuts towards 0, which
            // is the floor there but for (-1, 0), where low <= high fails.
            low = std::min(low, band_right + 1.0);
            high = std::max(high, band_left - 1.0);
            const int first = static_cast<int>(low) + (static_cast<int>(low) < low ? 1 : 0);
            const int last = static_cast<int>(high);
            const int open = static_cast<int>(low <= high) & static_cast<int>(first <= last);
            row_at[open_rows] = row;
            row_low[open_rows] = first;
            row_high[open_rows] = last;
            open_rows += open;
            // A row without columns asks for a cell of the box near the sides.
            const std::atomic<std::uint64_t>* cells = axes::span_cells(*picture, row);
            fetch_ahead(cells + std::min(first, band_right) * step);
            fetch_ahead(cells + std::max(last, band_left) * step);
        }
        for (int open_row = 0; open_row < open_rows; ++open_row) {
            const int row = row_at[open_row];
            const int low = row_low[open_row];
            const int high = row_high[open_row];
            touched_low = std::min(touched_low, low / tile_side - first_tile);
            touched_high = std::max(touched_high, high / tile_side - first_tile);
            std::atomic<std::uint64_t>* cells = axes::span_cells(*picture, row);
            // The row a tile's part at a time: a tile's floor is weighed once for its part.
            for (int column = low; column <= high;) {
                const int tile = column / tile_side - first_tile;
                const int part_end = std::min(high, (column / tile_side + 1) * tile_side - 1);
                if (below[tile] < 0) {
                    const std::uint64_t floor =
                        picture->tile_floors[axes::tile_at(*picture, column / tile_side, band / tile_side)].load(
                            std::memory_order_relaxed);
                    // Every pixel here holds something higher than the whole triangle.
                    below[tile] = drawing.above_all <= floor ? 1 : 0;
                }
                if (below[tile] == 1) {
                    column = part_end + 1;
                    continue;
                }
                int inside = 0;
                for (; column <= part_end; ++column) {
                    // Most pixels of a triangle under what is drawn hold more than its highest corner.
                    std::atomic<std::uint64_t>* cell = &cells[column * step];
                    const std::uint64_t held = cell->load(std::memory_order_relaxed) & ~mark_bit;
                    if (held >= drawing.above_all) {
                        ++inside;
                        continue;
                    }
                    const double x = (by_columns ? row : column) + 0.5;
                    const double y = (by_columns ? column : row) + 0.5;
                    inside += picture_plane.usable ? draw_pixel<true>(drawing, x, y, held, cell)
                                                   : draw_pixel<false>(drawing, x, y, held, cell);
                }
                covered[tile] += inside;
            }
        }
        // A tile whose every pixel the triangle covers holds at least its lowest height now.
        const int band_rows = std::min(band + tile_side, bands_across) - band;
        for (int tile = touched_low; tile <= touched_high; ++tile) {
            const int tile_left = (first_tile + tile) * tile_side;
            const int tile_pixels = band_rows * (std::min(tile_left + tile_side, spans_across) - tile_left);
            if (covered[tile] == tile_pixels) {
                const std::size_t at = axes::tile_at(*picture, first_tile + tile, band / tile_side);
                raise_floor(&picture->tile_floors[at], std::uint64_t{lowest_order} << 32);
                if (picture_plane.usable && picture->weighs_blocks) {
                    const int tile_u = first_tile + tile, tile_v = band / tile_side;
                    hold_occluder(picture, by_columns ? tile_v : tile_u, by_columns ? tile_u : tile_v, picture_plane,
                                  drawing);
                }
            }
            below[tile] = -1;
            covered[tile] = 0;
        }
    }
}

}  // namespace

bool open_depth_picture(depth_picture* picture, int width, int height, int thread_count) {
    picture->one_worker = thread_count <= 1;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t tiles = static_cast<std::size_t>(tiles_for(width)) * static_cast<std::size_t>(tiles_for(height));
    const std::size_t blocks = static_cast<std::size_t>(blocks_for(tiles_for(width))) *
                               static_cast<std::size_t>(blocks_for(tiles_for(height)));
    picture->cells.reset(new (std::nothrow) std::atomic<std::uint64_t>[count]);
    picture->tile_floors.reset(new (std::nothrow) std::atomic<std::uint64_t>[tiles]);
    picture->tile_visits.reset(new (std::nothrow) std::atomic<std::uint32_t>[tiles]);
    picture->block_floors.reset(new (std::nothrow) std::atomic<std::uint64_t>[blocks]);
    picture->block_visits.reset(new (std::nothrow) std::atomic<std::uint32_t>[blocks]);
    picture->occluders.reset(new (std::nothrow) tile_occluder[tiles]);
    if (picture->cells == nullptr || picture->tile_floors == nullptr || picture->tile_visits == nullptr ||
        picture->block_floors == nullptr || picture->block_visits == nullptr || picture->occluders == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) picture->cells[i].store(0, std::memory_order_relaxed);
    for (std::size_t i = 0; i < tiles; ++i) {
        picture->tile_floors[i].store(0, std::memory_order_relaxed);
        picture->tile_visits[i].store(0, std::memory_order_relaxed);
        picture->occluders[i].version.store(0, std::memory_order_relaxed);
        picture->occluders[i].shade_room.store(0, std::memory_order_relaxed);
    }
    for (std::size_t i = 0; i < blocks; ++i) {
        picture->block_floors[i].store(0, std::memory_order_relaxed);
        picture->block_visits[i].store(0, std::memory_order_relaxed);
    }
    picture->width = width;
    picture->height = height;
    picture->tiles_across = tiles_for(width);
    picture->tiles_down = tiles_for(height);
    picture->blocks_across = blocks_for(tiles_for(width));
    return true;
}

namespace {

// The most a triangle's shaded colour can be anywhere in it, from its
// corners' normals: where the three are the same, as on flat ground and
// with --flat, each pixel's normal is theirs but for a few units in the
// last place (its weights are at least 0), so its shade from the normal is
// theirs within 1e-12 and its shade from the height at most the highest
// corner's, and rounding keeps that order. Where they differ by a little
// (the summed normals of coplanar triangles round apart; at most a
// hundredth of their length, up to which the bound passes over ties with
// a unit or two to spare), each pixel's lies
// within that distance d of the first corner's, turned from it by at most
// asin(d / length) <= pi / 2 * d / length, so its facing of the light
// differs by at most that and its shade by at most half of it over
// light_height (1.11 times), clamps and all; the first corner's facing up
// by more than twice d, none is seen from below. Otherwise any colour. With
// it, the value from which on the triangle changes no cell. The corners'
// normals are the triangle's.
void hold_top_colour(pixel_drawing* drawing) {
    const drawn_triangle& triangle = *drawing->triangle;
    drawing->top_colour = 0xffffff;
    const double* normal = triangle.normal[0];
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    double spread = 0;
    for (int corner = 1; corner < 3; ++corner) {
        double distance = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const double apart = triangle.normal[corner][axis] - normal[axis];
            distance += apart * apart;
        }
        spread = std::max(spread, std::sqrt(distance));
    }
    const bool same = triangle.normal[1][0] == normal[0] && triangle.normal[1][1] == normal[1] &&
                      triangle.normal[1][2] == normal[2] && triangle.normal[2][0] == normal[0] &&
                      triangle.normal[2][1] == normal[1] && triangle.normal[2][2] == normal[2];
    const bool near = spread < 1e-2 * length && normal[2] > 2 * spread + 1e-9 * length;
    if (same || near) {
        double shade = 1;
        if (normal[0] != 0 || normal[1] != 0 || normal[2] != 0) shade = shade_of_normal(normal) + 1e-12;
        if (!same) shade += 1.2 * spread / length;
        drawing->one_normal = true;
        drawing->top_normal_shade = shade;
        drawing->top_colour = top_colour_at(*drawing, drawing->highest);
    }
    drawing->above_all = std::uint64_t{height_order(drawing->highest)} << 32 | drawing->top_colour;
}

// What each pixel of a triangle with area needs of it, sign and whole as
// its sides' sums are measured.
pixel_drawing start_drawing(const depth_picture& picture, const drawn_triangle& triangle, const height_span& heights,
                            double sign, double whole, const corner_normals* later) {
    pixel_drawing drawing;
    drawing.triangle = &triangle;
    drawing.heights = &heights;
    drawing.sign = sign;
    drawing.whole = whole;
    drawing.lowest = lower(triangle.corner[0].height, lower(triangle.corner[1].height, triangle.corner[2].height));
    drawing.highest = higher(triangle.corner[0].height, higher(triangle.corner[1].height, triangle.corner[2].height));
    drawing.one_worker = picture.one_worker;
    drawing.later = later;
    drawing.above_all = std::uint64_t{height_order(drawing.highest)} << 32 | drawing.top_colour;
    return drawing;
}



// Draws a triangle as draw_triangle does, within rows where it isn't
// nullptr, its corners' normals found by later where it isn't nullptr, only
// once a pixel of it is to be drawn; false for a large one left undrawn
// (leaves_large).
bool draw_triangle_in(depth_picture* picture, const drawn_triangle& triangle, const height_span& heights,
                      triangle_walk walk, const corner_normals* later, bool leaves_large,
                      const picture_rows* rows = nullptr) {
    const view_point& a = triangle.corner[0];
    const view_point& b = triangle.corner[1];
    const view_point& c = triangle.corner[2];
    const double area = edge_side(a, b, c.x, c.y);
    if (area == 0 || std::isnan(area)) return true;
    int left, right, top, bottom;
    if (!find_pixel_box(picture->width, picture->height, triangle.corner, &left, &right, &top, &bottom)) return true;
    if (rows != nullptr) {
        top = std::max(top, rows->first);
        bottom = std::min(bottom, rows->last);
        if (top > bottom) return true;
    }
    // Sides measured so that inside is where all three are at least 0.
    const double sign = area > 0 ? 1 : -1;
    const double whole = sign * area;
    if (later != nullptr && left == right && top == bottom) {
        // The short way of most kept triangles of a large mesh: one pixel
        // centre in the box, and as often outside the triangle as inside.
        pixel_weights weights;
        if (!weigh_pixel(triangle, sign, left + 0.5, top + 0.5, &weights)) return true;
        std::atomic<std::uint64_t>* cell = picture->cells.get() + static_cast<std::size_t>(top) * picture->width + left;
        const pixel_drawing drawing = start_drawing(*picture, triangle, heights, sign, whole, later);
        const std::uint64_t held = cell->load(std::memory_order_relaxed) & ~mark_bit;
        if (held < drawing.above_all) draw_inside<true>(drawing, weights, held, cell);
        return true;
    }
    const int box_pixels = (right - left + 1) * (bottom - top + 1);
    if (leaves_large && box_pixels > weighed_box_pixels) return false;
    pixel_drawing drawing = start_drawing(*picture, triangle, heights, sign, whole, nullptr);
    const std::uint32_t lowest_order = height_order(drawing.lowest);
    drawn_triangle lit;
    if (later != nullptr) {
        lit = triangle;
        later->find(later->context, lit.normal);
        drawing.triangle = &lit;
    }
    if (box_pixels <= small_box_pixels) {
        for (int row = top; row <= bottom; ++row) {
            std::atomic<std::uint64_t>* cells = picture->cells.get() + static_cast<std::size_t>(row) * picture->width;
            for (int column = left; column <= right; ++column) {
                draw_pixel<false>(drawing, column + 0.5, row + 0.5,
                                  cells[column].load(std::memory_order_relaxed) & ~mark_bit, &cells[column]);
            }
        }
        return true;
    }
    // Worked out for the triangles whose pixels are many.
    hold_top_colour(&drawing);
    height_plane plane;
    if (box_pixels > weighed_box_pixels) {
        plane = find_height_plane(*picture, a, b, c, sign, whole);
    }
    if (plane.usable) {
        drawing.plane = &plane;
        drawing.lowest_order = lowest_order;
    }
    const pixel_box box{left, right, top, bottom};
    if (walk == triangle_walk::by_columns ||
        (walk == triangle_walk::chosen && walks_by_columns(whole, right - left + 1, bottom - top + 1))) {
        draw_by_bands<true>(picture, drawing, box, plane, lowest_order);
    } else {
        draw_by_bands<false>(picture, drawing, box, plane, lowest_order);
    }
    return true;
}

}  // namespace

void draw_triangle(depth_picture* picture, const drawn_triangle& triangle, const height_span& heights,
                   triangle_walk walk) {
    draw_triangle_in(picture, triangle, heights, walk, nullptr, false);
}

bool draw_triangle_finding_normals(depth_picture* picture, const drawn_triangle& triangle, const height_span& heights,
                                   const corner_normals& normals, bool leaves_large, triangle_walk walk) {
    return draw_triangle_in(picture, triangle, heights, walk, &normals, leaves_large);
}

bool holds_its_one_centre(const view_point* corner, int column, int row) {
    const double area = edge_side(corner[0], corner[1], corner[2].x, corner[2].y);
    if (area == 0 || std::isnan(area)) return false;
    drawn_triangle triangle;
    for (int i = 0; i < 3; ++i) triangle.corner[i] = corner[i];
    pixel_weights weights;
    return weigh_pixel(triangle, area > 0 ? 1 : -1, column + 0.5, row + 0.5, &weights);
}

void draw_triangle_rows(depth_picture* picture, const drawn_triangle& triangle, const height_span& heights,
                        const corner_normals& normals, const picture_rows& rows, triangle_walk walk) {
    draw_triangle_in(picture, triangle, heights, walk, &normals, false, &rows);
}

void mark_point(depth_picture* picture, const view_point& point) {
    if (!(point.x >= 0 && point.x < picture->width && point.y >= 0 && point.y < picture->height)) return;
    const std::size_t at = static_cast<std::size_t>(point.y) * picture->width + static_cast<std::size_t>(point.x);
    picture->cells[at].fetch_or(mark_bit, std::memory_order_relaxed);
}

void copy_picture_pixels(const depth_picture& picture, rgb_colour background, std::uint8_t* pixels) {
    const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t cell = picture.cells[i].load(std::memory_order_relaxed) & ~mark_bit;
        const rgb_colour colour = cell != 0 ? unpack_colour(static_cast<std::uint32_t>(cell)) : background;
        pixels[3 * i] = colour.red;
        pixels[3 * i + 1] = colour.green;
        pixels[3 * i + 2] = colour.blue;
    }
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * picture.width + x;
            if ((picture.cells[at].load(std::memory_order_relaxed) & mark_bit) == 0) continue;
            for (int dy = -ring_reach; dy <= ring_reach; ++dy) {
                for (int dx = -ring_reach; dx <= ring_reach; ++dx) {
                    const int ring = ring_at(dx, dy);
                    if (ring == 0 || x + dx < 0 || x + dx >= picture.width || y + dy < 0 || y + dy >= picture.height) {
                        continue;
                    }
                    const std::uint8_t value = ring == 1 ? 255 : 0;
                    std::uint8_t* pixel = pixels + 3 * (static_cast<std::size_t>(y + dy) * picture.width + x + dx);
                    pixel[0] = pixel[1] = pixel[2] = value;
                }
            }
        }
    }
}

}  // namespace objmap
