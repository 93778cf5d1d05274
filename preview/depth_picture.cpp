#include "preview/depth_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

void raise_cell(std::atomic<std::uint64_t>* cell, std::uint64_t value) {
    std::uint64_t held = cell->load(std::memory_order_relaxed);
    while (value > (held & ~mark_bit) &&
           !cell->compare_exchange_weak(held, value | (held & mark_bit), std::memory_order_relaxed)) {
    }
}

void raise_floor(std::atomic<std::uint32_t>* floor, std::uint32_t value) {
    std::uint32_t held = floor->load(std::memory_order_relaxed);
    while (value > held && !floor->compare_exchange_weak(held, value, std::memory_order_relaxed)) {
    }
}

// Twice the signed area of (a, b, p): positive when p lies to one side of a to b.
double edge_side(const view_point& a, const view_point& b, double x, double y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// The first and last pixel whose centre lies in [low, high], within [0, count).
bool pixel_span(double low, double high, int count, int* first, int* last) {
    const double from = std::ceil(low - 0.5);
    const double to = std::floor(high - 0.5);
    if (!(to >= 0) || !(from <= count - 1) || from > to) return false;
    *first = from < 0 ? 0 : static_cast<int>(from);
    *last = to > count - 1 ? count - 1 : static_cast<int>(to);
    return true;
}

// The smaller and the larger of two, without the C library's care for NaN.
float lower(float a, float b) { return b < a ? b : a; }
float higher(float a, float b) { return b > a ? b : a; }

// The pixels whose centres the triangle's bounding box holds; false for none.
bool find_pixel_box(const depth_picture& picture, const view_point* corner, int* left, int* right, int* top,
                    int* bottom) {
    const view_point& a = corner[0];
    const view_point& b = corner[1];
    const view_point& c = corner[2];
    const double low_x = a.x < b.x ? (a.x < c.x ? a.x : c.x) : (b.x < c.x ? b.x : c.x);
    const double high_x = a.x > b.x ? (a.x > c.x ? a.x : c.x) : (b.x > c.x ? b.x : c.x);
    const double low_y = a.y < b.y ? (a.y < c.y ? a.y : c.y) : (b.y < c.y ? b.y : c.y);
    const double high_y = a.y > b.y ? (a.y > c.y ? a.y : c.y) : (b.y > c.y ? b.y : c.y);
    return pixel_span(low_x, high_x, picture.width, left, right) &&
           pixel_span(low_y, high_y, picture.height, top, bottom);
}

int tiles_for(int pixels) { return (pixels + tile_side - 1) / tile_side; }

// A ring's pixel around a mark: 1 white, 2 black, 0 none.
int ring_at(int dx, int dy) {
    const int distance = dx * dx + dy * dy;
    if (distance <= 2) return 2;
    if (distance <= 8) return 1;
    if (distance <= 18) return 2;
    return 0;
}
constexpr int ring_reach = 4;

}  // namespace

bool open_depth_picture(depth_picture* picture, int width, int height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t tiles = static_cast<std::size_t>(tiles_for(width)) * static_cast<std::size_t>(tiles_for(height));
    picture->cells.reset(new (std::nothrow) std::atomic<std::uint64_t>[count]);
    picture->tile_floors.reset(new (std::nothrow) std::atomic<std::uint32_t>[tiles]);
    if (picture->cells == nullptr || picture->tile_floors == nullptr) return false;
    for (std::size_t i = 0; i < count; ++i) picture->cells[i].store(0, std::memory_order_relaxed);
    for (std::size_t i = 0; i < tiles; ++i) picture->tile_floors[i].store(0, std::memory_order_relaxed);
    picture->width = width;
    picture->height = height;
    picture->tiles_across = tiles_for(width);
    return true;
}

void draw_triangle(depth_picture* picture, const drawn_triangle& triangle, const height_span& heights) {
    const view_point& a = triangle.corner[0];
    const view_point& b = triangle.corner[1];
    const view_point& c = triangle.corner[2];
    const double area = edge_side(a, b, c.x, c.y);
    if (area == 0 || std::isnan(area)) return;
    int left, right, top, bottom;
    if (!find_pixel_box(*picture, triangle.corner, &left, &right, &top, &bottom)) return;
    const float lowest = lower(a.height, lower(b.height, c.height));
    const float highest = higher(a.height, higher(b.height, c.height));
    const std::uint32_t lowest_order = height_order(lowest);
    const std::uint32_t highest_order = height_order(highest);
    // Sides measured so that inside is where all three are at least 0.
    const double sign = area > 0 ? 1 : -1;
    const double whole = sign * area;
    const view_point* from[3] = {&b, &c, &a};
    const view_point* to[3] = {&c, &a, &b};
    const int first_tile = left / tile_side;
    const int tile_count = right / tile_side - first_tile + 1;
    // Each tile of a band of rows: whether the triangle lies below all it
    // holds (-1 not yet known), and its pixels inside. Most triangles span a
    // tile or two: room on the stack for them.
    constexpr int tiles_on_stack = 32;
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
    for (int band = top / tile_side * tile_side; band <= bottom; band += tile_side) {
        std::fill(below, below + tile_count, static_cast<signed char>(-1));
        std::fill(covered, covered + tile_count, 0);
        const std::size_t tile_row = static_cast<std::size_t>(band / tile_side) * picture->tiles_across;
        for (int row = std::max(band, top); row <= std::min(band + tile_side - 1, bottom); ++row) {
            const double y = row + 0.5;
            // The columns inside all three sides along this row, a column wider
            // each way than worked out: the pixels' own test decides.
            double low = left, high = right;
            for (int side = 0; side < 3; ++side) {
                const double slope = -sign * (to[side]->y - from[side]->y);
                const double at_zero = sign * edge_side(*from[side], *to[side], 0.5, y) - slope * 0.5;
                if (slope > 0) low = std::max(low, std::ceil(-at_zero / slope - 0.5) - 1);
                else if (slope < 0) high = std::min(high, std::floor(-at_zero / slope - 0.5) + 1);
                else if (at_zero < 0) high = low - 1;
            }
            if (!(low <= high)) continue;
            std::atomic<std::uint64_t>* cells = picture->cells.get() + static_cast<std::size_t>(row) * picture->width;
            for (int column = static_cast<int>(low); column <= static_cast<int>(high); ++column) {
                const int tile = column / tile_side - first_tile;
                if (below[tile] < 0) {
                    const std::uint32_t floor =
                        picture->tile_floors[tile_row + column / tile_side].load(std::memory_order_relaxed);
                    // Every pixel here holds something higher than the whole triangle.
                    below[tile] = highest_order < floor ? 1 : 0;
                }
                if (below[tile] == 1) {
                    column = (column / tile_side + 1) * tile_side - 1;
                    continue;
                }
                const double x = column + 0.5;
                const double wa = sign * edge_side(b, c, x, y);
                const double wb = sign * edge_side(c, a, x, y);
                const double wc = sign * edge_side(a, b, x, y);
                if (wa < 0 || wb < 0 || wc < 0) continue;
                ++covered[tile];
                float height = static_cast<float>((wa * a.height + wb * b.height + wc * c.height) / whole);
                height = lower(highest, higher(lowest, height));
                const std::uint64_t order = std::uint64_t{height_order(height)} << 32;
                const std::uint64_t held = cells[column].load(std::memory_order_relaxed) & ~mark_bit;
                if ((held & ~std::uint64_t{0xffffffff}) > order) continue;
                double normal[3];
                for (int axis = 0; axis < 3; ++axis) {
                    normal[axis] = (wa * triangle.normal[0][axis] + wb * triangle.normal[1][axis] +
                                    wc * triangle.normal[2][axis]) / whole;
                }
                double shade = 1;
                if (normal[0] != 0 || normal[1] != 0 || normal[2] != 0) shade = shade_of_normal(normal);
                shade *= shade_of_height((height - heights.low) * heights.scale);
                raise_cell(&cells[column], order | shade_colour(triangle.colour, shade));
            }
        }
        // A tile whose every pixel the triangle covers holds at least its lowest height now.
        const int band_rows = std::min(band + tile_side, picture->height) - band;
        for (int tile = 0; tile < tile_count; ++tile) {
            const int tile_left = (first_tile + tile) * tile_side;
            const int tile_pixels = band_rows * (std::min(tile_left + tile_side, picture->width) - tile_left);
            if (covered[tile] == tile_pixels) {
                raise_floor(&picture->tile_floors[tile_row + first_tile + tile], lowest_order);
            }
        }
    }
}

bool reaches_pixel_centre(const depth_picture& picture, const view_point* corner) {
    int left, right, top, bottom;
    return find_pixel_box(picture, corner, &left, &right, &top, &bottom);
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
