#include "bench/mesh_generator.h"

#include <cstring>

namespace objmap_bench {

namespace {

// The grid covers a square this wide, in micrometres, centred on the origin.
constexpr std::int64_t world_width = 4000000000;
constexpr std::int64_t micro = 1000000;  // units of the fixed-point values

// splitmix64: a small, well-mixed generator whose output is fixed by its definition.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// A random number fixed by the seed, a lattice point and a layer.
std::uint64_t lattice_hash(std::uint64_t seed, std::int64_t x, std::int64_t y, int layer) {
    return mix(seed ^ mix(static_cast<std::uint64_t>(x) * 0x100000001b3ull ^
                          mix(static_cast<std::uint64_t>(y) + static_cast<std::uint64_t>(layer) * 0x51ed27ull)));
}

struct noise_octave {
    std::int64_t cell;       // lattice spacing, micrometres
    std::int64_t amplitude;  // micrometres
};

// Broad hills, then ridges, then bumps: heights from 0 to about 3.2 km before the sea offset.
constexpr noise_octave octaves[] = {
    {1000 * micro, 2400 * micro}, {250 * micro, 600 * micro}, {60 * micro, 150 * micro}, {15 * micro, 8 * micro}};
constexpr std::int64_t sea_offset = 900 * micro;
constexpr std::int64_t jitter = 100000;  // +-0.1 m of noise on every vertex
constexpr std::int64_t one = 65536;      // fixed-point 1 of the interpolation

// 3t^2 - 2t^3 over [0, one]: a smooth blend between lattice values.
std::int64_t smooth_step(std::int64_t t) {
    return t * t / one * (3 * one - 2 * t) / one;
}

std::int64_t blend(std::int64_t a, std::int64_t b, std::int64_t t) {
    return a + (b - a) * t / one;
}

// Value noise of one octave at a point of the world, in [0, one).
std::int64_t octave_noise(std::uint64_t seed, int layer, std::int64_t cell, std::int64_t x, std::int64_t y) {
    const std::int64_t cx = x / cell;
    const std::int64_t cy = y / cell;
    const std::int64_t tx = smooth_step((x % cell) * one / cell);
    const std::int64_t ty = smooth_step((y % cell) * one / cell);
    auto corner = [&](std::int64_t dx, std::int64_t dy) {
        return static_cast<std::int64_t>(lattice_hash(seed, cx + dx, cy + dy, layer) >> 48);
    };
    return blend(blend(corner(0, 0), corner(1, 0), tx), blend(corner(0, 1), corner(1, 1), tx), ty);
}

struct grid {
    int side;
    std::int64_t spacing;  // micrometres between neighbouring vertices
    std::uint64_t seed;
};

// Height of grid vertex (i, j) in micrometres; some of the terrain lies below 0.
std::int64_t height_at(const grid& g, int i, int j) {
    const std::int64_t x = i * g.spacing;
    const std::int64_t y = j * g.spacing;
    std::int64_t height = -sea_offset;
    int layer = 0;
    for (const noise_octave& octave : octaves) {
        height += octave.amplitude * octave_noise(g.seed, layer++, octave.cell, x, y) / one;
    }
    const std::uint64_t noise = lattice_hash(g.seed, i, j, 99) % static_cast<std::uint64_t>(2 * jitter + 1);
    return height + static_cast<std::int64_t>(noise) - jitter;
}

std::uint64_t integer_square_root(std::uint64_t n) {
    std::uint64_t root = 0;
    std::uint64_t bit = std::uint64_t{1} << 62;
    while (bit > n) bit >>= 2;
    while (bit != 0) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

// Text collected in a large piece and handed on when full.
struct text_buffer {
    text_sink sink;
    char data[1 << 16];
    std::size_t used = 0;
};

void flush(text_buffer* out) {
    if (out->used != 0) out->sink.write(out->sink.context, out->data, out->used);
    out->used = 0;
}

// Room for one line of any kind this generator writes.
char* reserve(text_buffer* out) {
    if (sizeof out->data - out->used < 256) flush(out);
    return out->data + out->used;
}

void commit(text_buffer* out, char* end) {
    out->used = static_cast<std::size_t>(end - out->data);
}

char* write_text(const char* text, char* out) {
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

char* write_unsigned(std::uint64_t value, char* out) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

// A fixed-point value in millionths written with six decimals, as exporters write floats.
char* write_six_decimals(std::int64_t millionths, char* out) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(millionths);
    if (millionths < 0) {
        *out++ = '-';
        magnitude = 0 - magnitude;
    }
    out = write_unsigned(magnitude / micro, out);
    *out++ = '.';
    std::uint64_t fraction = magnitude % micro;
    for (int d = 5; d >= 0; --d) {
        out[d] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return out + 6;
}

char* write_corner(std::uint64_t index, bool with_uv_normals, char* out) {
    *out++ = ' ';
    out = write_unsigned(index, out);
    if (with_uv_normals) {
        *out++ = '/';
        out = write_unsigned(index, out);
        *out++ = '/';
        out = write_unsigned(index, out);
    }
    return out;
}

void write_line_of_three(text_buffer* out, const char* keyword, std::int64_t a, std::int64_t b, std::int64_t c) {
    char* p = write_text(keyword, reserve(out));
    p = write_six_decimals(a, p);
    *p++ = ' ';
    p = write_six_decimals(b, p);
    if (c != INT64_MIN) {
        *p++ = ' ';
        p = write_six_decimals(c, p);
    }
    *p++ = '\n';
    commit(out, p);
}

void write_vertices(const grid& g, text_buffer* out) {
    const std::int64_t half = world_width / 2;
    for (int j = 0; j < g.side; ++j) {
        for (int i = 0; i < g.side; ++i) {
            write_line_of_three(out, "v ", i * g.spacing - half, height_at(g, i, j), j * g.spacing - half);
        }
    }
}

void write_texture_coordinates(const grid& g, text_buffer* out) {
    const std::int64_t last = g.side - 1;
    for (int j = 0; j < g.side; ++j) {
        for (int i = 0; i < g.side; ++i) write_line_of_three(out, "vt ", i * micro / last, j * micro / last, INT64_MIN);
    }
}

// Unit normals from the slope between neighbouring heights.
void write_normals(const grid& g, text_buffer* out) {
    for (int j = 0; j < g.side; ++j) {
        for (int i = 0; i < g.side; ++i) {
            const int i0 = i > 0 ? i - 1 : i, i1 = i + 1 < g.side ? i + 1 : i;
            const int j0 = j > 0 ? j - 1 : j, j1 = j + 1 < g.side ? j + 1 : j;
            // Slopes in millionths; the normal is (-slope_x, 1, -slope_z) scaled to length 1.
            const std::int64_t sx = (height_at(g, i1, j) - height_at(g, i0, j)) * micro / ((i1 - i0) * g.spacing);
            const std::int64_t sz = (height_at(g, i, j1) - height_at(g, i, j0)) * micro / ((j1 - j0) * g.spacing);
            const std::int64_t length = static_cast<std::int64_t>(integer_square_root(
                static_cast<std::uint64_t>(sx * sx + micro * micro + sz * sz)));
            write_line_of_three(out, "vn ", -sx * micro / length, micro * micro / length, -sz * micro / length);
        }
    }
}

// Materials an exporter of such terrain uses; the bands draw from them.
const char* const materials[] = {"deep_ocean", "ocean",         "plain",       "forest",
                                 "mountain",   "river",         "ford",        "steppe",
                                 "snow",       "desert",        "steppe_forest", "snow_forest",
                                 "mountain_forest", "desert_forest"};
constexpr int material_count = sizeof materials / sizeof materials[0];
constexpr int band_count = 24;

void write_faces(const grid& g, bool with_uv_normals, text_buffer* out) {
    std::uint64_t state = mix(g.seed ^ 0xfacefaceull);
    const int cell_rows = g.side - 1;
    const int rows_per_band = cell_rows / band_count > 0 ? cell_rows / band_count : 1;
    for (int j = 0; j < cell_rows; ++j) {
        if (j % rows_per_band == 0) {
            state = mix(state);
            char* p = write_text("usemtl ", reserve(out));
            p = write_text(materials[state % material_count], p);
            *p++ = '\n';
            commit(out, p);
        }
        for (int i = 0; i < cell_rows; ++i) {
            // 1-based indices of the cell's corners: a b on row j, c d on row j+1.
            const std::uint64_t a = static_cast<std::uint64_t>(j) * g.side + i + 1;
            const std::uint64_t b = a + 1, c = a + g.side, d = c + 1;
            char* p = write_text("f", reserve(out));
            p = write_corner(a, with_uv_normals, p);
            p = write_corner(b, with_uv_normals, p);
            p = write_corner(c, with_uv_normals, p);
            *p++ = '\n';
            p = write_text("f", p);
            p = write_corner(b, with_uv_normals, p);
            p = write_corner(d, with_uv_normals, p);
            p = write_corner(c, with_uv_normals, p);
            *p++ = '\n';
            commit(out, p);
        }
    }
}

}  // namespace

void generate_mesh(const mesh_shape& shape, text_sink sink) {
    grid g;
    g.side = shape.grid_side < 2 ? 2 : shape.grid_side;
    g.spacing = world_width / (g.side - 1);
    g.seed = shape.seed;
    static text_buffer out;  // too large for the stack of a thread
    out.sink = sink;
    out.used = 0;
    char* p = write_text("# terrain benchmark mesh\nmtllib map.mtl\no terrain\n", reserve(&out));
    commit(&out, p);
    write_vertices(g, &out);
    if (shape.with_uv_normals) {
        write_texture_coordinates(g, &out);
        write_normals(g, &out);
    }
    p = write_text("s off\n", reserve(&out));
    commit(&out, p);
    write_faces(g, shape.with_uv_normals, &out);
    flush(&out);
}

namespace {

void append_to_string(void* context, const char* data, std::size_t size) {
    static_cast<std::string*>(context)->append(data, size);
}

}  // namespace

std::string generate_mesh_text(const mesh_shape& shape) {
    std::string text;
    text_sink sink;
    sink.context = &text;
    sink.write = append_to_string;
    generate_mesh(shape, sink);
    return text;
}

}  // namespace objmap_bench
