#include "preview/face_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "converter/parallel/mesh_parts.h"
#include "converter/parallel/part_jobs.h"
#include "converter/terrain_classification.h"
#include "formats/line_kind.h"
#include "formats/mesh_line_parser.h"
#include "formats/usual_lines.h"
#include "preview/relief_shading.h"
#include "preview/waiting_faces.h"

namespace objmap {

namespace {

// The triangle taken last, so that one repeating it is not drawn again.
struct last_triangle {
    bool known = false;
    std::int64_t index[3] = {};
    terrain_code code = 0;
    bool unknown = false;
    int faults[2] = {-1, -1};  // the fault kinds it had, -1 for none
};

// A triangle drawn after the others, highest first: one whose box holds
// more pixels than are weighed tile by tile. In that order one that lies
// under those before it is passed over by the tiles' floors, however the
// file orders them; drawn lowest first, each would be drawn whole.
// Level ones (their highest corners at one height, as a stack of walls seen
// from the side has) come higher plane first, their planes compared at the
// pixel centre nearest the middle of each one's box: copies shifted by less
// than a pixel are compared at one point.
struct ranked_triangle {
    kept_triangle triangle;
    float highest;  // its highest corner's height
    double centre;  // its plane's height at the pixel centre nearest its box's middle
};

// The last few large triangles a part or a job set apart or drew, so that
// one coming again is dropped before it takes room: a mesh that repeats a
// few large triangles in turn would otherwise fill the ranking with them.
// Only the same corners in the same order and the same code count: a
// rotation of the corners sums their heights in another order, which can
// round to another float at a pixel.
struct recent_large {
    static constexpr int size = 8;
    kept_triangle seen[size] = {};
    int count = 0;
    int next = 0;  // the entry replaced next, once all are taken
};

bool is_same_triangle(const kept_triangle& a, const kept_triangle& b) {
    return a.index[0] == b.index[0] && a.index[1] == b.index[1] && a.index[2] == b.index[2] && a.code == b.code &&
           a.unknown == b.unknown;
}

// Whether triangle is one of recent's; if not, it becomes one, in place of the oldest.
bool seen_lately(recent_large* recent, const kept_triangle& triangle) {
    for (int i = 0; i < recent->count; ++i) {
        if (is_same_triangle(recent->seen[i], triangle)) return true;
    }
    if (recent->count < recent_large::size) {
        recent->seen[recent->count++] = triangle;
        return false;
    }
    recent->seen[recent->next] = triangle;
    recent->next = (recent->next + 1) % recent_large::size;
    return false;
}

struct part_faces {
    waiting_faces waiting;  // face lines of fewer than three corners that take the rest from before the part
    std::int64_t held_before[3] = {-1, -1, -1};  // the indices held before it, once settled
    normal_window window;  // the normals it adds, while measuring
    mesh_faults waiting_faults;  // those of the waiting faces
    mesh_faults faults;
    facing_sums waiting_facing;  // how the waiting faces face
    facing_sums facing;          // how the other faces face
    part_triangles triangles;    // for the survey
    std::vector<kept_triangle> kept;
    std::vector<ranked_triangle> large;   // drawn after the others, highest first
    recent_large recent;                  // the large ones it took last
    std::int64_t held[3] = {-1, -1, -1};  // the indices it leaves held
    int fields_held = 0;                  // held[i] for i at or past this are those before it
    part_verdict verdict;
};

struct drawing_run {
    face_source source;
    const drawing_style* style = nullptr;
    face_pass pass;
    depth_picture* picture = nullptr;
    std::vector<part_faces> parts;
    std::atomic<std::int64_t> kept_room{0};  // kept triangles the parts have taken room for
    std::atomic<bool> kept_too_many{false};
    std::atomic<std::int64_t> large_room{0};  // large triangles the parts have taken room for
    bool ranks_large = true;  // a kept triangle's corners fit in 32 bits
};

// Twice the area of a triangle seen along each axis, with the sign of the
// side it faces.
struct triangle_normal {
    double x, y, z;
};

inline triangle_normal normal_of(const float* a, const float* b, const float* c) {
    const double first_x = static_cast<double>(b[0]) - a[0];
    const double first_y = static_cast<double>(b[1]) - a[1];
    const double first_z = static_cast<double>(b[2]) - a[2];
    const double second_x = static_cast<double>(c[0]) - a[0];
    const double second_y = static_cast<double>(c[1]) - a[1];
    const double second_z = static_cast<double>(c[2]) - a[2];
    return triangle_normal{first_y * second_z - first_z * second_y, first_z * second_x - first_x * second_z,
                           first_x * second_y - first_y * second_x};
}

// The same into an array, from the corners' coordinates.
inline void find_normal(const float* const* corner, double* normal) {
    const triangle_normal found = normal_of(corner[0], corner[1], corner[2]);
    normal[0] = found.x;
    normal[1] = found.y;
    normal[2] = found.z;
}

bool is_repeat(const last_triangle& last, std::int64_t first, std::int64_t second, std::int64_t third,
               terrain_code code, bool unknown) {
    return last.known && last.index[0] == first && last.index[1] == second && last.index[2] == third &&
           last.code == code && last.unknown == unknown;
}

// The square root, where the target has SSE2 as the one instruction: the
// compiler otherwise may call the library's, which keeps errno, on every
// triangle. The same correctly rounded value either way.
inline double square_root(double value) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(value)));
#else
    return std::sqrt(value);
#endif
}

// Whether an index of the triangle names none of count vertices: one below
// 0 is as large as no vertex count, unsigned.
inline bool reaches_outside(std::int64_t count, std::int64_t first, std::int64_t second, std::int64_t third) {
    const auto vertices = static_cast<std::uint64_t>(count);
    return static_cast<std::uint64_t>(first) >= vertices || static_cast<std::uint64_t>(second) >= vertices ||
           static_cast<std::uint64_t>(third) >= vertices;
}

// Whether two of the triangle's indices are equal.
inline bool is_degenerate(std::int64_t first, std::int64_t second, std::int64_t third) {
    return first == second || second == third || first == third;
}

// The fault kinds of a triangle, up to two (an index outside and two equal
// ones); false when it has none, with the pixel centres its corners span in *box.
bool find_faults(const drawing_run& run, const std::int64_t* index, int* kinds, corner_box* box) {
    const bool outside = reaches_outside(run.source.vertices->count, index[0], index[1], index[2]);
    const bool degenerate = is_degenerate(index[0], index[1], index[2]);
    int found = 0;
    if (outside) kinds[found++] = fault_outside;
    if (degenerate) kinds[found++] = fault_degenerate;
    if (found > 0) return true;
    // Each vertex's fault was found with its screen corner.
    const screen_corner* corners = run.style->corners;
    *box = span_corners(corners[index[0]], corners[index[1]], corners[index[2]]);
    if (box->top >= -1) return false;
    const bool infinite = corners[index[0]].top == corner_infinite || corners[index[1]].top == corner_infinite ||
                          corners[index[2]].top == corner_infinite;
    kinds[0] = infinite ? fault_infinite : fault_stray;
    return true;
}

// Marks where the corners of a faulty triangle that exist, are finite and
// lie in the frame fall.
void mark_corners(const drawing_run& run, const std::int64_t* index) {
    for (int i = 0; i < 3; ++i) {
        if (index[i] < 0 || index[i] >= run.source.vertices->count) continue;
        if (!is_fine_corner(run.style->corners[index[i]])) continue;
        mark_point(run.picture, project_point(*run.style->view, run.source.vertices->coordinates.get() + 3 * index[i]));
    }
}

// A triangle's corners, for finding their normals.
struct triangle_corners {
    const drawing_style* style = nullptr;
    const std::int64_t* index = nullptr;
    const float* corner[3] = {};
};

// Each corner's normal in the view's terms: the vertex's, or the triangle's own
// (of length 1 as the vertices' are) where the vertex has none or shading is flat.
void find_corner_normals(const void* context, double (*normal)[3]) {
    const auto* corners = static_cast<const triangle_corners*>(context);
    const drawing_style& style = *corners->style;
    bool has_flat = false;
    double flat[3];
    for (int i = 0; i < 3; ++i) {
        if (style.normals != nullptr && find_vertex_normal(*style.normals, corners->index[i], normal[i])) continue;
        if (!has_flat) {
            double own[3];
            find_normal(corners->corner, own);
            turn_to_view(*style.view, own, flat);
            const double length = std::sqrt(flat[0] * flat[0] + flat[1] * flat[1] + flat[2] * flat[2]);
            for (int axis = 0; axis < 3 && length > 0; ++axis) flat[axis] /= length;
            has_flat = true;
        }
        for (int axis = 0; axis < 3; ++axis) normal[i][axis] = flat[axis];
    }
}

// Draws a triangle without a fault whose box holds a pixel centre, within
// rows where it isn't nullptr; with leaves_large, a large one is left
// undrawn: false then.
[[gnu::noinline]] bool draw_one(const face_source& source, const drawing_style& style, depth_picture* picture,
                                const std::int64_t* index, terrain_code code, bool unknown, bool leaves_large,
                                const picture_rows* rows = nullptr) {
    triangle_corners corners;
    corners.style = &style;
    corners.index = index;
    for (int i = 0; i < 3; ++i) corners.corner[i] = source.vertices->coordinates.get() + 3 * index[i];
    drawn_triangle triangle;
    for (int i = 0; i < 3; ++i) triangle.corner[i] = project_point(*style.view, corners.corner[i]);
    triangle.colour = unknown ? unknown_material_colour : terrain_colour(code);
    corner_normals normals;
    normals.find = find_corner_normals;
    normals.context = &corners;
    if (rows != nullptr) {
        draw_triangle_rows(picture, triangle, style.heights, normals, *rows);
        return true;
    }
    return draw_triangle_finding_normals(picture, triangle, style.heights, normals, leaves_large);
}

// A triangle ranked to be drawn after the others: its highest corner's
// height, and its plane's at the pixel centre nearest the middle of its box
// (the highest corner's where that is not a number).
ranked_triangle rank_triangle_of(const face_source& source, const drawing_style& style, const kept_triangle& triangle) {
    const float* coordinates = source.vertices->coordinates.get();
    view_point corner[3];
    for (int i = 0; i < 3; ++i) {
        corner[i] = project_point(*style.view, coordinates + 3 * static_cast<std::size_t>(triangle.index[i]));
    }
    ranked_triangle ranked{triangle, -std::numeric_limits<float>::infinity(), 0};
    for (const view_point& point : corner) ranked.highest = std::max(ranked.highest, point.height);
    const double x = std::floor((std::min({corner[0].x, corner[1].x, corner[2].x}) +
                                 std::max({corner[0].x, corner[1].x, corner[2].x})) / 2) + 0.5;
    const double y = std::floor((std::min({corner[0].y, corner[1].y, corner[2].y}) +
                                 std::max({corner[0].y, corner[1].y, corner[2].y})) / 2) + 0.5;
    double weighted = 0;
    double whole = 0;
    for (int i = 0; i < 3; ++i) {
        const view_point& p = corner[(i + 1) % 3];
        const view_point& q = corner[(i + 2) % 3];
        const double weight = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        weighted += weight * corner[i].height;
        whole += weight;
    }
    ranked.centre = weighted / whole;
    if (!std::isfinite(ranked.centre)) ranked.centre = ranked.highest;
    return ranked;
}

// Whether a ranked triangle comes before another: the higher first, and
// among level ones the higher plane at its box's middle, then by corners
// and code, so that repeats stand together.
bool ranks_before(const ranked_triangle& a, const ranked_triangle& b) {
    if (a.highest != b.highest) return a.highest > b.highest;
    if (a.centre != b.centre) return a.centre > b.centre;
    const kept_triangle& p = a.triangle;
    const kept_triangle& q = b.triangle;
    for (int i = 0; i < 3; ++i) {
        if (p.index[i] != q.index[i]) return p.index[i] < q.index[i];
    }
    if (p.code != q.code) return p.code < q.code;
    return p.unknown < q.unknown;
}

bool repeats(const ranked_triangle& a, const ranked_triangle& b) { return !ranks_before(a, b) && !ranks_before(b, a); }

// Large triangles a holder takes room for at a time, at least.
constexpr std::size_t least_large_room = 1024;

// Makes room in large for one more, its growth counted in *taken against
// limit for all holders, so that their vectors together hold at most limit;
// false when there is none. A full list first has its repeats merged, in
// order: a mesh that repeats a few thousand large triangles in any order
// ranks each once a part, however many lines repeat them.
[[gnu::noinline]] bool make_large_room(std::atomic<std::int64_t>* taken, std::int64_t limit,
                                       std::vector<ranked_triangle>* large) {
    if (large->size() < large->capacity()) return true;
    if (!large->empty()) {
        std::sort(large->begin(), large->end(), ranks_before);
        large->erase(std::unique(large->begin(), large->end(), repeats), large->end());
        if (large->size() <= large->capacity() / 4 * 3) return true;
    }
    const std::size_t more = std::max(least_large_room, large->capacity());
    const std::int64_t before = taken->fetch_add(static_cast<std::int64_t>(more), std::memory_order_relaxed);
    if (before + static_cast<std::int64_t>(more) > limit) return false;
    try {
        large->reserve(large->capacity() + more);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}


// Puts large triangles in order, highest first, into one list, each drawn
// once however often the mesh repeats it: the order of level ones changes
// no pixel, and a repeat none either.
template <typename holder>
std::vector<ranked_triangle> gather_highest_first(std::vector<holder>* holders) {
    std::size_t count = 0;
    for (const holder& each : *holders) count += each.large.size();
    std::vector<ranked_triangle> large;
    large.reserve(count);
    for (holder& each : *holders) {
        large.insert(large.end(), each.large.begin(), each.large.end());
        each.large = std::vector<ranked_triangle>();
    }
    std::sort(large.begin(), large.end(), ranks_before);
    large.erase(std::unique(large.begin(), large.end(), repeats), large.end());
    return large;
}

// Large triangles a drawing job takes at most: they are few, and each may be long to draw.
constexpr std::size_t ranked_triangles_a_job = 16;
// A triangle of more pixels than this is drawn in slices of slice_rows rows,
// each a job of its own, so that a picture of a few huge triangles is drawn
// on every worker.
constexpr double sliced_area = 65536;
constexpr int slice_rows = 16 * tile_side;

// Large triangles [first, end), or, for one huge triangle, some of its rows.
struct ranked_job {
    std::size_t first = 0;
    std::size_t end = 0;
    bool sliced = false;
    picture_rows rows;
};

struct ranked_drawing {
    const face_source* source = nullptr;
    const drawing_style* style = nullptr;
    const std::vector<ranked_triangle>* large = nullptr;
    depth_picture* picture = nullptr;
    std::vector<ranked_job> jobs;
};

bool draw_ranked_run(void* context, std::size_t index, char*, std::size_t) {
    const auto* drawing = static_cast<const ranked_drawing*>(context);
    const ranked_job& job = drawing->jobs[index];
    for (std::size_t i = job.first; i < job.end; ++i) {
        const kept_triangle& triangle = (*drawing->large)[i].triangle;
        const std::int64_t corners[3] = {triangle.index[0], triangle.index[1], triangle.index[2]};
        draw_one(*drawing->source, *drawing->style, drawing->picture, corners, triangle.code, triangle.unknown,
                 false, job.sliced ? &job.rows : nullptr);
    }
    return true;
}

// The jobs that draw large triangles in their order: most a few at a time,
// a huge one a slice at a time.
void plan_ranked_jobs(ranked_drawing* drawing) {
    const std::vector<ranked_triangle>& large = *drawing->large;
    const float* coordinates = drawing->source->vertices->coordinates.get();
    std::size_t open = 0;  // the first triangle not in a job yet
    for (std::size_t i = 0; i < large.size(); ++i) {
        view_point corner[3];
        for (int c = 0; c < 3; ++c) {
            corner[c] = project_point(*drawing->style->view, coordinates + 3 * std::size_t{large[i].triangle.index[c]});
        }
        const double area = std::fabs((corner[1].x - corner[0].x) * (corner[2].y - corner[0].y) -
                                      (corner[1].y - corner[0].y) * (corner[2].x - corner[0].x)) / 2;
        if (!(area > sliced_area)) {
            if (i + 1 - open == ranked_triangles_a_job) {
                drawing->jobs.push_back(ranked_job{open, i + 1, false, {}});
                open = i + 1;
            }
            continue;
        }
        if (open < i) drawing->jobs.push_back(ranked_job{open, i, false, {}});
        // Its rows within the picture, from a slice's start.
        const double top = std::min(corner[0].y, std::min(corner[1].y, corner[2].y));
        const double bottom = std::max(corner[0].y, std::max(corner[1].y, corner[2].y));
        const int first_row = top > 0 ? static_cast<int>(std::min<double>(top, drawing->picture->height)) : 0;
        const int last_row = bottom < drawing->picture->height ? static_cast<int>(std::max(0.0, bottom))
                                                                : drawing->picture->height - 1;
        for (int row = first_row / slice_rows * slice_rows; row <= last_row; row += slice_rows) {
            drawing->jobs.push_back(ranked_job{i, i + 1, true, picture_rows{row, row + slice_rows - 1}});
        }
        open = i + 1;
    }
    if (open < large.size()) drawing->jobs.push_back(ranked_job{open, large.size(), false, {}});
}

// What a triangle's pixels are drawn from: its corners' coordinates and
// normals, as bits, and its code. Two with the same draw the same pixels,
// whatever their vertices' indices.
using drawn_values = std::array<std::uint64_t, 19>;

drawn_values find_drawn_values(const face_source& source, const drawing_style& style, const kept_triangle& triangle) {
    const std::int64_t index[3] = {triangle.index[0], triangle.index[1], triangle.index[2]};
    triangle_corners corners;
    corners.style = &style;
    corners.index = index;
    for (int i = 0; i < 3; ++i) corners.corner[i] = source.vertices->coordinates.get() + 3 * index[i];
    double normal[3][3];
    find_corner_normals(&corners, normal);
    drawn_values values{};
    for (int i = 0; i < 3; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            std::uint32_t coordinate;
            std::memcpy(&coordinate, corners.corner[i] + axis, sizeof coordinate);
            values[static_cast<std::size_t>(3 * i + axis)] = coordinate;
            std::memcpy(&values[static_cast<std::size_t>(9 + 3 * i + axis)], &normal[i][axis], sizeof(double));
        }
    }
    values[18] = std::uint64_t{triangle.code} << 1 | (triangle.unknown ? 1u : 0u);
    return values;
}

// Whether two ranked triangles stand level in the order: copies of one
// triangle, each with vertices of its own, always do.
bool ranks_level(const ranked_triangle& a, const ranked_triangle& b) {
    return a.highest == b.highest && a.centre == b.centre;
}

// A hash of a triangle's drawn values, with its place in the ranked list.
struct value_mark {
    std::uint64_t hash;
    std::size_t at;
    bool operator<(const value_mark& other) const {
        return hash != other.hash ? hash < other.hash : at < other.at;
    }
};

std::uint64_t hash_values(const drawn_values& values) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint64_t word : values) hash = (hash ^ word) * 0x100000001b3u + (hash >> 29);
    return hash;
}

// Drops from large, in order, every triangle that draws what one before it
// draws: a mesh that holds many copies of a large triangle, each with its
// own vertices, draws it once. Each level run is sorted by a hash of its
// values (16 bytes a triangle, not the values' 152), and a triangle is
// dropped only where its values are those of the first of its hash.
void drop_value_copies(const face_source& source, const drawing_style& style, std::vector<ranked_triangle>* large) {
    std::vector<bool> dropped;
    std::vector<value_mark> level;
    for (std::size_t first = 0, end = 0; first < large->size(); first = end) {
        end = first + 1;
        while (end < large->size() && ranks_level((*large)[first], (*large)[end])) ++end;
        if (end - first == 1) continue;
        level.clear();
        for (std::size_t i = first; i < end; ++i) {
            level.push_back(value_mark{hash_values(find_drawn_values(source, style, (*large)[i].triangle)), i});
        }
        std::sort(level.begin(), level.end());
        if (dropped.empty()) dropped.assign(large->size(), false);
        drawn_values kept_values{};
        for (std::size_t i = 0; i < level.size(); ++i) {
            const drawn_values values = find_drawn_values(source, style, (*large)[level[i].at].triangle);
            if (i > 0 && level[i].hash == level[i - 1].hash) {
                if (values == kept_values) dropped[level[i].at] = true;
                continue;
            }
            kept_values = values;
        }
    }
    if (dropped.empty()) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < large->size(); ++i) {
        if (!dropped[i]) (*large)[kept++] = (*large)[i];
    }
    large->resize(kept);
}

// Draws large triangles in their order, on up to thread_count workers: the
// jobs are taken in order, so the highest are drawn first on any number.
// Copies by value are drawn once.
void draw_ranked_triangles(const face_source& source, const drawing_style& style, std::vector<ranked_triangle> large,
                           int thread_count, depth_picture* picture) {
    if (large.empty()) return;
    drop_value_copies(source, style, &large);
    ranked_drawing drawing{&source, &style, &large, picture, {}};
    plan_ranked_jobs(&drawing);
    run_part_jobs(drawing.jobs.size(), job_workers{thread_count, 0, source.plan->start_thread}, draw_ranked_run,
                  &drawing);
}

// Adds how a triangle without a fault faces, and its normal to its corners'
// sums. Its corners come as numbers and its normal stays in registers, with
// no array on the stack for a hardened build to guard.
[[gnu::always_inline]] inline void add_facing(const drawing_run& run, std::int64_t a, std::int64_t b, std::int64_t c,
                                              facing_sums* facing, normal_window* window) {
    const float* coordinates = run.source.vertices->coordinates.get();
    const triangle_normal normal = normal_of(coordinates + 3 * a, coordinates + 3 * b, coordinates + 3 * c);
    facing->net[0] += normal.x;
    facing->net[1] += normal.y;
    facing->net[2] += normal.z;
    facing->total += square_root(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (run.pass.normals == nullptr) return;
    const int up = run.pass.up;
    const double upward = up == axis_x ? normal.x : up == axis_y ? normal.y : normal.z;
    // Times 1 or -1: exactly the normal or its negative.
    const double side = upward < 0 ? -1.0 : 1.0;
    add_triangle_normal(run.pass.normals, window, a, b, c, side * normal.x, side * normal.y, side * normal.z);
}

// Kept triangles a part takes room for at a time, at least.
constexpr std::size_t least_kept_room = 4096;

// Makes room for more kept triangles; false when the pass keeps none.
[[gnu::noinline]] bool make_kept_room(drawing_run* run, std::vector<kept_triangle>* kept) {
    if (run->kept_too_many.load(std::memory_order_relaxed)) return false;
    const std::size_t more = std::max(least_kept_room, kept->capacity());
    const std::int64_t room = run->kept_room.fetch_add(static_cast<std::int64_t>(more), std::memory_order_relaxed);
    bool fits = room + static_cast<std::int64_t>(more) <= run->pass.kept->limit;
    if (fits) {
        try {
            kept->reserve(kept->capacity() + more);
        } catch (const std::bad_alloc&) {
            fits = false;
        }
    }
    if (!fits) run->kept_too_many.store(true, std::memory_order_relaxed);
    return fits;
}

// Keeps a triangle to draw, or, once the kept ones would pass their limit,
// notes that the pass keeps none.
inline void keep_triangle(drawing_run* run, std::vector<kept_triangle>* kept, const std::int64_t* index,
                          terrain_code code, bool unknown) {
    if (kept->size() == kept->capacity() && !make_kept_room(run, kept)) return;
    kept->push_back(kept_triangle{{static_cast<std::uint32_t>(index[0]), static_cast<std::uint32_t>(index[1]),
                                   static_cast<std::uint32_t>(index[2])},
                                  static_cast<std::uint8_t>(code), unknown});
}

// Notes the faults of a triangle with some, and marks its corners.
[[gnu::noinline]] void take_faulty(const drawing_run& run, const std::int64_t* index, const int* kinds,
                                   int faulty_class, std::int64_t line, mesh_faults* faults, bool marks) {
    for (int i = 0; i < 2; ++i) {
        if (kinds[i] >= 0) note_fault(&faults->kind[kinds[i]], line);
    }
    ++faults->faulty_in_class[faulty_class];
    if (marks) mark_corners(run, index);
}

// Where a part's triangles go, with the material they take now: one
// argument, so that a triangle's call passes everything in registers.
struct triangle_target {
    part_faces* own = nullptr;
    mesh_faults* faults = nullptr;
    facing_sums* facing = nullptr;
    last_triangle* last = nullptr;
    normal_window* window = nullptr;
    terrain_code code = 0;
    bool unknown = false;
};

// The target of a part's triangles, their faults and facing summed into
// these, with no material yet.
triangle_target aim_at(part_faces* own, mesh_faults* faults, facing_sums* facing, last_triangle* last) {
    triangle_target target;
    target.own = own;
    target.faults = faults;
    target.facing = facing;
    target.last = last;
    target.window = &own->window;
    return target;
}

// The rest of take_triangle for a triangle that repeats the last one, or
// that has a fault: out of line, with the arrays the faults' notes take.
[[gnu::noinline]] void take_unusual_triangle(drawing_run* run, triangle_target* target, std::int64_t first,
                                             std::int64_t second, std::int64_t third, std::int64_t line,
                                             bool repeat) {
    const std::int64_t index[3] = {first, second, third};
    const terrain_code code = target->code;
    const bool unknown = target->unknown;
    mesh_faults* faults = target->faults;
    last_triangle* last = target->last;
    if (repeat) {
        // The same pixels would be drawn again: only what it counts and sums.
        if (last->faults[0] >= 0) {
            return take_faulty(*run, index, last->faults, unknown ? unknown_class : code, line, faults, false);
        }
        ++faults->drawn;
        if (run->pass.facing != nullptr) add_facing(*run, first, second, third, target->facing, target->window);
        return;
    }
    int kinds[2] = {-1, -1};
    corner_box box;
    find_faults(*run, index, kinds, &box);
    *last = last_triangle{true, {first, second, third}, code, unknown, {kinds[0], kinds[1]}};
    take_faulty(*run, index, kinds, unknown ? unknown_class : code, line, faults, true);
}

// Keeps a large triangle with its highest corner, to be drawn after the
// others, unless the part took it lately (it is drawn once either way);
// false when there is no room left for it. A file of more than the pass
// ranks has the rest drawn in its own order.
[[gnu::noinline]] bool rank_triangle(drawing_run* run, triangle_target* target, const std::int64_t* index) {
    const kept_triangle triangle{{static_cast<std::uint32_t>(index[0]), static_cast<std::uint32_t>(index[1]),
                                  static_cast<std::uint32_t>(index[2])},
                                 static_cast<std::uint8_t>(target->code),
                                 target->unknown};
    if (seen_lately(&target->own->recent, triangle)) return true;
    std::vector<ranked_triangle>* large = &target->own->large;
    if (!make_large_room(&run->large_room, run->pass.large_limit, large)) return false;
    large->push_back(rank_triangle_of(run->source, *run->style, triangle));
    return true;
}

// Whether a triangle without a fault whose box holds one pixel centre of
// the picture, as most that hold any in a large mesh, has it outside: half
// of them do, and draw nothing, so they aren't kept.
bool misses_its_one_centre(const drawing_run& run, std::int64_t first, std::int64_t second, std::int64_t third) {
    const screen_corner* corners = run.style->corners;
    const corner_box box = span_corners(corners[first], corners[second], corners[third]);
    if (box.left != box.right || box.top != box.bottom) return false;
    const float* coordinates = run.source.vertices->coordinates.get();
    const view_point corner[3] = {project_point(*run.style->view, coordinates + 3 * first),
                                  project_point(*run.style->view, coordinates + 3 * second),
                                  project_point(*run.style->view, coordinates + 3 * third)};
    return !holds_its_one_centre(corner, box.left, box.top);
}

// Keeps or draws a triangle without a fault whose box holds a pixel centre.
// Drawn, a large one is ranked to be drawn after the others.
[[gnu::noinline]] void take_drawn_triangle(drawing_run* run, triangle_target* target, std::int64_t first,
                                           std::int64_t second, std::int64_t third) {
    const std::int64_t index[3] = {first, second, third};
    if (run->pass.kept != nullptr) {
        if (misses_its_one_centre(*run, first, second, third)) return;
        return keep_triangle(run, &target->own->kept, index, target->code, target->unknown);
    }
    const terrain_code code = target->code;
    const bool unknown = target->unknown;
    if (draw_one(run->source, *run->style, run->picture, index, code, unknown, run->ranks_large)) return;
    // Without room to rank it, it is drawn now.
    if (!rank_triangle(run, target, index)) draw_one(run->source, *run->style, run->picture, index, code, unknown, false);
}

// Notes the triangle's faults, or adds how it faces, and draws or keeps it.
// The usual triangle, new and without a fault, is taken here with its
// corners as numbers, and no array on the stack.
[[gnu::always_inline]] inline void take_triangle(drawing_run* run, triangle_target* target, std::int64_t first,
                                                 std::int64_t second, std::int64_t third, std::int64_t line) {
    last_triangle* last = target->last;
    const terrain_code code = target->code;
    const bool unknown = target->unknown;
    const bool repeat = is_repeat(*last, first, second, third, code, unknown);
    if (repeat || reaches_outside(run->source.vertices->count, first, second, third) ||
        is_degenerate(first, second, third)) {
        return take_unusual_triangle(run, target, first, second, third, line, repeat);
    }
    // Each vertex's fault was found with its screen corner.
    const screen_corner* corners = run->style->corners;
    const corner_reach reach =
        weigh_corners(corners[first], corners[second], corners[third], run->picture->width, run->picture->height);
    if (reach == reach_fault) return take_unusual_triangle(run, target, first, second, third, line, false);
    *last = last_triangle{true, {first, second, third}, code, unknown, {-1, -1}};
    ++target->faults->drawn;
    if (run->pass.facing != nullptr) add_facing(*run, first, second, third, target->facing, target->window);
    // Most triangles of a large mesh are smaller than a pixel and hold no pixel centre.
    if (reach == reach_centre) take_drawn_triangle(run, target, first, second, third);
}

// take_triangle out of line, for the fans and the waiting faces.
[[gnu::noinline]] void take_fan_triangle(drawing_run* run, triangle_target* target, std::int64_t first,
                                         std::int64_t second, std::int64_t third, std::int64_t line) {
    take_triangle(run, target, first, second, third, line);
}

// Counts a face line's records for the material of the part's entry, or, before
// the part's first material line (entry -1), with their lines when no
// material line comes before the part (notes_lines): they are listed then.
void count_material_triangles(std::int64_t records, int entry, std::int64_t line, bool notes_lines,
                              part_triangles* triangles) {
    if (entry >= 0) {
        triangles->of_material[static_cast<std::size_t>(entry)] += records;
        return;
    }
    triangles->before_material += records;
    if (!notes_lines) return;
    for (std::int64_t i = 0; i < records; ++i) note_fault(&triangles->faces_before_material, line);
}

// Reads part index when it holds faces (or, in a mesh with strays, vertices).
bool draw_part(void* context, std::size_t index, char* buffer, std::size_t capacity) {
    auto* run = static_cast<drawing_run*>(context);
    const mesh_survey& survey = *run->source.survey;
    const part_note& counted = survey.notes[index];
    const part_survey& noted = survey.parts[index];
    const gathered_vertices& vertices = *run->source.vertices;
    part_faces& own = run->parts[index];
    const bool notes_strays = run->source.frame->has_strays;
    if (counted.counts.face_records == 0 && !(notes_strays && counted.counts.vertex_lines > 0)) return true;
    mesh_input input;
    part_cursor cursor;
    open_part(&input, &cursor, *run->source.file, buffer, capacity, index, run->source.plan->part_size,
              index + 1 == survey.parts_in_input);
    const bool at_line_start = opens_at_first_line(input, counted);
    const material_in_force before = material_before(counted);
    // The whole input starts with every index held, at -1.
    own.fields_held = index == 0 ? 3 : 0;
    std::int64_t vertices_seen = counted.before.vertex_lines;
    std::int64_t line_number = counted.lines_before;
    std::int64_t triangles = 0;
    // The part's material lines seen, and the entry in noted's materials of the last.
    std::size_t material_lines = 0;
    int entry = -1;
    const bool notes_lines = noted.entry_before < 0;
    own.triangles.of_material.assign(noted.mesh_entries.size(), 0);
    last_triangle last;
    triangle_target target = aim_at(&own, &own.faults, &own.facing, &last);
    target.code = before.code;
    target.unknown = before.unknown;
    mesh_line line;
    while (at_line_start && read_mesh_line(&input, &line)) {
        ++line_number;
        // Vertex and face lines are told by their first two bytes where the
        // buffer holds them; the usual "f a b c" supplies all three indices:
        // its triangle at once.
        line_kind kind;
        if (has_line_window(input, line) && starts_vertex_or_face(line.text)) {
            if (line.text[0] == 'f' && read_usual_face_line(line, own.held)) {
                own.fields_held = 3;
                take_triangle(run, &target, own.held[0], own.held[1], own.held[2], line_number);
                ++triangles;
                count_material_triangles(1, entry, line_number, notes_lines, &own.triangles);
                continue;
            }
            kind = line.text[0] == 'v' ? line_kind::vertex : line_kind::face;
        } else {
            kind = classify_line(line);
        }
        switch (kind) {
            case line_kind::vertex:
                if (notes_strays && vertices_seen < vertices.count &&
                    is_stray(*run->source.frame, vertices.coordinates.get() + 3 * vertices_seen)) {
                    note_fault(&own.faults.stray_vertices, line_number);
                }
                ++vertices_seen;
                break;
            case line_kind::material: {
                const terrain_code found = find_terrain_code(line);
                target.unknown = found == no_terrain_keyword;
                target.code = target.unknown ? unknown_material_code : found;
                // More material lines than the vertex pass saw are a changed file.
                if (material_lines < noted.material_lines.size()) entry = noted.material_lines[material_lines];
                ++material_lines;
                break;
            }
            case line_kind::face: {
                face_corners corners = start_face_corners(line, vertices_seen);
                const std::int64_t records = read_face_fan(
                    &corners, own.held, &own.fields_held,
                    [&](const std::int64_t* held) {
                        // Taken once the indices held before the part are known.
                        waiting_face face;
                        face.line = line_number;
                        for (int i = 0; i < 3; ++i) face.index[i] = held[i];
                        face.fields_held = own.fields_held;
                        face.code = target.code;
                        face.unknown = target.unknown;
                        add_waiting_face(&own.waiting, face);
                        return false;
                    },
                    [&](const std::int64_t* held) {
                        take_fan_triangle(run, &target, held[0], held[1], held[2], line_number);
                    });
                triangles += records;
                count_material_triangles(records, entry, line_number, notes_lines, &own.triangles);
                break;
            }
            case line_kind::other:
                break;
        }
    }
    if (run->pass.normals != nullptr) flush_normal_window(run->pass.normals, &own.window);
    own.window = normal_window();
    own.verdict = judge_part(input, at_line_start,
                                    line_number - counted.lines_before == counted.lines &&
                                        material_lines == noted.material_lines.size() &&
                                        vertices_seen - counted.before.vertex_lines == counted.counts.vertex_lines &&
                                        triangles == counted.counts.face_records);
    return true;
}

// In file order: the waiting faces of each part take the indices held before
// it, and each part's held indices become those after it. Whether any part has one.
bool settle_waiting_faces(drawing_run* run) {
    bool any = false;
    std::int64_t before[3] = {-1, -1, -1};
    for (std::size_t index = 0; index < run->source.survey->parts_in_input; ++index) {
        part_faces& own = run->parts[index];
        if (run->source.survey->notes[index].counts.face_records == 0) continue;
        for (int i = 0; i < 3; ++i) own.held_before[i] = before[i];
        any = any || own.waiting.count > 0;
        carry_fields_over(own.held, own.fields_held, before);
    }
    return any;
}

// Takes the waiting faces of part index, once settled: any worker may take any part's.
bool take_waiting_faces(void* context, std::size_t index, char*, std::size_t) {
    auto* run = static_cast<drawing_run*>(context);
    part_faces& own = run->parts[index];
    if (own.waiting.count == 0) return true;
    last_triangle last;
    triangle_target target = aim_at(&own, &own.waiting_faults, &own.waiting_facing, &last);
    waiting_face_reader reader = read_waiting_faces(own.waiting);
    waiting_face face;
    while (read_next_waiting_face(&reader, &face)) {
        fill_fields_from(face.index, face.fields_held, own.held_before);
        target.code = face.code;
        target.unknown = face.unknown;
        take_fan_triangle(run, &target, face.index[0], face.index[1], face.index[2], face.line);
    }
    own.waiting = waiting_faces();
    if (run->pass.normals != nullptr) flush_normal_window(run->pass.normals, &own.window);
    own.window = normal_window();
    return true;
}

// The pass over the parts, then over their waiting faces; false when a part
// read otherwise than in the first pass.
bool run_face_pass(drawing_run* run, run_failure* failure) {
    const std::size_t parts = run->source.survey->parts_in_input;
    const part_plan& plan = *run->source.plan;
    run->parts.resize(parts);
    run_part_jobs(parts, reading_workers(plan), draw_part, run);
    std::vector<part_verdict> verdicts;
    for (const part_faces& part : run->parts) verdicts.push_back(part.verdict);
    *failure = first_failure(verdicts.data(), verdicts.size());
    if (failure->status != status_success) return false;
    if (settle_waiting_faces(run)) {
        run_part_jobs(parts, job_workers{plan.thread_count, 0, plan.start_thread}, take_waiting_faces, run);
    }
    return true;
}

}  // namespace

void take_faces(const face_source& source, const drawing_style& style, const face_pass& pass, depth_picture* picture,
                mesh_faults* faults, std::vector<part_triangles>* triangles, run_failure* failure) {
    drawing_run run;
    run.source = source;
    run.style = &style;
    run.pass = pass;
    run.picture = picture;
    // A kept triangle's corners are held in 32 bits.
    if (source.vertices->count > std::int64_t{UINT32_MAX}) {
        run.kept_too_many.store(true, std::memory_order_relaxed);
        run.ranks_large = false;
    }
    if (!run_face_pass(&run, failure)) return;
    for (part_faces& part : run.parts) triangles->push_back(std::move(part.triangles));
    for (const part_faces& part : run.parts) {
        for (const mesh_faults* from : {&part.waiting_faults, &part.faults}) {
            for (int kind = 0; kind < fault_kind_count; ++kind) append_faults(&faults->kind[kind], from->kind[kind]);
            for (int c = 0; c < class_count; ++c) faults->faulty_in_class[c] += from->faulty_in_class[c];
            faults->drawn += from->drawn;
        }
        append_faults(&faults->stray_vertices, part.faults.stray_vertices);
    }
    if (pass.facing != nullptr) {
        // Summed in file order, so that any number of workers gives the same sums.
        *pass.facing = facing_sums();
        for (const part_faces& part : run.parts) {
            for (const facing_sums* sums : {&part.waiting_facing, &part.facing}) {
                for (int axis = 0; axis < 3; ++axis) pass.facing->net[axis] += sums->net[axis];
                pass.facing->total += sums->total;
            }
        }
    }
    if (pass.kept == nullptr) {
        draw_ranked_triangles(source, style, gather_highest_first(&run.parts), source.plan->thread_count, picture);
        return;
    }
    pass.kept->complete = !run.kept_too_many.load(std::memory_order_relaxed);
    pass.kept->of_part.clear();
    if (pass.kept->complete) {
        for (part_faces& part : run.parts) pass.kept->of_part.push_back(std::move(part.kept));
    }
}

namespace {

// Kept triangles a drawing job takes at most: a mesh whose large triangles
// lie in a few parts spreads them over every worker.
constexpr std::size_t kept_triangles_a_job = 4096;

// Kept triangles [first, end) of part, and the large ones among them, left
// to be drawn after the others.
struct kept_run {
    std::size_t part = 0;
    std::size_t first = 0;
    std::size_t end = 0;
    std::vector<ranked_triangle> large;
    recent_large recent;  // the large ones it took last
};

struct kept_drawing {
    const face_source* source = nullptr;
    const drawing_style* style = nullptr;
    const kept_triangles* kept = nullptr;
    depth_picture* picture = nullptr;
    std::vector<kept_run> jobs;
    std::atomic<std::int64_t> large_room{0};  // large triangles the jobs have taken room for
};

// How many kept triangles ahead their corners' coordinates and normals are
// asked for from memory: a kept triangle waited on its corners' otherwise.
constexpr std::size_t fetch_ahead_triangles = 16;

void fetch_corners(const kept_drawing& drawing, const kept_triangle& triangle) {
#if defined(__GNUC__)
    const float* coordinates = drawing.source->vertices->coordinates.get();
    const vertex_normals* normals = drawing.style->normals;
    for (const std::uint32_t vertex : triangle.index) {
        __builtin_prefetch(coordinates + 3 * static_cast<std::size_t>(vertex));
        if (normals == nullptr) continue;
        // A vertex's 24 bytes may cross into the next line.
        __builtin_prefetch(normals->sums.get() + 3 * static_cast<std::size_t>(vertex));
        __builtin_prefetch(normals->sums.get() + 3 * static_cast<std::size_t>(vertex) + 2);
    }
#else
    (void)drawing;
    (void)triangle;
#endif
}

bool draw_kept_run(void* context, std::size_t index, char*, std::size_t) {
    auto* drawing = static_cast<kept_drawing*>(context);
    kept_run& run = drawing->jobs[index];
    const std::vector<kept_triangle>& triangles = drawing->kept->of_part[run.part];
    for (std::size_t i = run.first; i < run.end; ++i) {
        if (i + fetch_ahead_triangles < run.end) fetch_corners(*drawing, triangles[i + fetch_ahead_triangles]);
        const kept_triangle& triangle = triangles[i];
        const std::int64_t corners[3] = {triangle.index[0], triangle.index[1], triangle.index[2]};
        if (draw_one(*drawing->source, *drawing->style, drawing->picture, corners, triangle.code, triangle.unknown,
                     true)) {
            continue;
        }
        // Taken lately, it is drawn once already; without room, it is drawn now.
        if (seen_lately(&run.recent, triangle)) continue;
        if (!make_large_room(&drawing->large_room, drawing->kept->large_limit, &run.large)) {
            draw_one(*drawing->source, *drawing->style, drawing->picture, corners, triangle.code, triangle.unknown,
                     false);
            continue;
        }
        run.large.push_back(rank_triangle_of(*drawing->source, *drawing->style, triangle));
    }
    return true;
}

}  // namespace

void draw_kept_triangles(const face_source& source, const drawing_style& style, const kept_triangles& kept,
                         int thread_count, depth_picture* picture) {
    kept_drawing drawing;
    drawing.source = &source;
    drawing.style = &style;
    drawing.kept = &kept;
    drawing.picture = picture;
    for (std::size_t part = 0; part < kept.of_part.size(); ++part) {
        const std::size_t count = kept.of_part[part].size();
        for (std::size_t first = 0; first < count; first += kept_triangles_a_job) {
            kept_run job;
            job.part = part;
            job.first = first;
            job.end = std::min(count, first + kept_triangles_a_job);
            drawing.jobs.push_back(job);
        }
    }
    run_part_jobs(drawing.jobs.size(), job_workers{thread_count, 0, source.plan->start_thread}, draw_kept_run,
                  &drawing);
    draw_ranked_triangles(source, style, gather_highest_first(&drawing.jobs), thread_count, picture);
}

}  // namespace objmap
