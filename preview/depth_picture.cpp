#include "preview/depth_picture.h"

#include <cmath>
#include <cstring>
#include <new>

namespace objmap {

namespace {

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
    while (value > held && !cell->compare_exchange_weak(held, value, std::memory_order_relaxed)) {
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
    if (to < 0 || from > count - 1 || from > to) return false;
    *first = from < 0 ? 0 : static_cast<int>(from);
    *last = to > count - 1 ? count - 1 : static_cast<int>(to);
    return true;
}

}  // namespace

bool open_depth_picture(depth_picture* picture, int width, int height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    picture->cells.reset(new (std::nothrow) std::atomic<std::uint64_t>[count]);
    if (picture->cells == nullptr) return false;
    for (std::size_t i = 0; i < count; ++i) picture->cells[i].store(0, std::memory_order_relaxed);
    picture->width = width;
    picture->height = height;
    return true;
}

void draw_triangle(depth_picture* picture, const view_point* corners, std::uint32_t colour) {
    const view_point& a = corners[0];
    const view_point& b = corners[1];
    const view_point& c = corners[2];
    const double area = edge_side(a, b, c.x, c.y);
    if (area == 0 || std::isnan(area)) return;
    int left, right, top, bottom;
    if (!pixel_span(std::fmin(a.x, std::fmin(b.x, c.x)), std::fmax(a.x, std::fmax(b.x, c.x)), picture->width, &left,
                    &right) ||
        !pixel_span(std::fmin(a.y, std::fmin(b.y, c.y)), std::fmax(a.y, std::fmax(b.y, c.y)), picture->height, &top,
                    &bottom)) {
        return;
    }
    // Sides measured so that inside is where all three are at least 0.
    const double sign = area > 0 ? 1 : -1;
    for (int row = top; row <= bottom; ++row) {
        const double y = row + 0.5;
        std::atomic<std::uint64_t>* cells = picture->cells.get() + static_cast<std::size_t>(row) * picture->width;
        for (int column = left; column <= right; ++column) {
            const double x = column + 0.5;
            const double wa = sign * edge_side(b, c, x, y);
            const double wb = sign * edge_side(c, a, x, y);
            const double wc = sign * edge_side(a, b, x, y);
            if (wa < 0 || wb < 0 || wc < 0) continue;
            const double height = (wa * a.height + wb * b.height + wc * c.height) / (sign * area);
            const std::uint64_t value = std::uint64_t{height_order(static_cast<float>(height))} << 32 | colour;
            raise_cell(&cells[column], value);
        }
    }
}

void copy_picture_pixels(const depth_picture& picture, rgb_colour background, std::uint8_t* pixels) {
    const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t cell = picture.cells[i].load(std::memory_order_relaxed);
        const rgb_colour colour = cell != 0 ? unpack_colour(static_cast<std::uint32_t>(cell)) : background;
        pixels[3 * i] = colour.red;
        pixels[3 * i + 1] = colour.green;
        pixels[3 * i + 2] = colour.blue;
    }
}

}  // namespace objmap
