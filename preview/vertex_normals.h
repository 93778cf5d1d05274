#pragma once
// Each vertex's normal for smooth shading: the sum of the normals of the
// triangles around it, each as long as twice its triangle's area, so large
// triangles weigh more. The sums are whole numbers added atomically from any
// worker, so any order of adding gives the same normals.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "preview/picture_view.h"
#include "preview/vertex_bounds.h"

namespace objmap {

// Frees what open_vertex_normals took.
struct free_sums {
    void operator()(std::atomic<std::int64_t>* sums) const;
};

struct vertex_normals {
    std::unique_ptr<std::atomic<std::int64_t>[], free_sums> sums;  // x, y and z of each vertex in turn, in 1/scale units
    double scale = 0;
    bool one_worker = false;  // added to by one thread only: no atomic addition, no window
};

// Room for count vertices' sums, all 0, in units that suit a mesh of these
// bounds, added to by up to thread_count workers from the mesh's triangles;
// false when there is no memory for them. They take 24 bytes a vertex, held
// only where triangles add to them.
bool open_vertex_normals(vertex_normals* normals, std::int64_t count, std::int64_t triangles,
                         const vertex_bounds& bounds, int thread_count);

// Sets every sum to 0 again.
void clear_vertex_normals(vertex_normals* normals, std::int64_t count);

// Adds a triangle's normal (twice its area long) to each of its corners'
// sums, atomically: any worker may.
void add_face_normal(vertex_normals* normals, const std::int64_t* index, const double* normal);

// The most a triangle's normal counts along an axis, either way, in the
// sums' units.
constexpr double largest_units = 4611686018427387904.0;  // 2^62

// A normal's value already in the sums' units, held within largest_units
// either way, as a whole number cut towards 0; NaN counts nothing. Inline:
// the face pass measures every triangle's normal.
inline std::int64_t measure_unit(double scaled) {
    if (std::fabs(scaled) <= largest_units) return static_cast<std::int64_t>(scaled);
    if (scaled != scaled) return 0;
    return static_cast<std::int64_t>(scaled < 0 ? -largest_units : largest_units);
}

// add_face_normal by the one worker that adds to the sums: no atomic
// addition, and inline, so the face pass makes no call for it.
inline void add_one_workers_face_normal(vertex_normals* normals, std::int64_t a, std::int64_t b, std::int64_t c,
                                        double x, double y, double z) {
    const double scale = normals->scale;
    // Wrapping as the atomic addition does, so the sums are the same.
    const auto x_units = static_cast<std::uint64_t>(measure_unit(x * scale));
    const auto y_units = static_cast<std::uint64_t>(measure_unit(y * scale));
    const auto z_units = static_cast<std::uint64_t>(measure_unit(z * scale));
    const auto add_one = [](std::atomic<std::int64_t>* to, std::uint64_t value) {
        const auto held = static_cast<std::uint64_t>(to->load(std::memory_order_relaxed));
        to->store(static_cast<std::int64_t>(held + value), std::memory_order_relaxed);
    };
#if defined(__SSE2__)
    // A vertex's x and y sums side by side: one load, addition and store
    // for both, by the one worker that adds to them.
    const __m128i xy = _mm_set_epi64x(static_cast<long long>(y_units), static_cast<long long>(x_units));
    const auto add = [&](std::int64_t vertex) {
        std::atomic<std::int64_t>* sum = normals->sums.get() + 3 * vertex;
        __m128i* pair = reinterpret_cast<__m128i*>(sum);
        _mm_storeu_si128(pair, _mm_add_epi64(_mm_loadu_si128(pair), xy));
        add_one(sum + 2, z_units);
    };
#else
    const auto add = [&](std::int64_t vertex) {
        std::atomic<std::int64_t>* sum = normals->sums.get() + 3 * vertex;
        add_one(sum, x_units);
        add_one(sum + 1, y_units);
        add_one(sum + 2, z_units);
    };
#endif
    add(a);
    add(b);
    add(c);
}

// One worker's sums for a window of vertices next to one another, as a
// part's triangles mostly take theirs: added to without atomic operations,
// and into the shared sums when the window moves on or the part ends.
struct normal_window {
    std::int64_t first = 0;  // the first vertex the window holds
    std::vector<std::uint64_t> sums;  // wrapping as the atomic sums do, so any order gives the same
    std::int64_t low = 0, high = -1;  // the vertices added to since the last flush
};

// Adds a triangle's normal as add_face_normal does, through window. Out of
// line, so that the arrays it makes of its numbers stay off the caller's stack.
void add_through_window(vertex_normals* normals, normal_window* window, std::int64_t a, std::int64_t b,
                        std::int64_t c, double x, double y, double z);

// Adds a triangle's normal to its corners' sums the way the sums are added
// to: straight when one worker adds to them, else through the worker's window.
inline void add_triangle_normal(vertex_normals* normals, normal_window* window, std::int64_t a, std::int64_t b,
                                std::int64_t c, double x, double y, double z) {
    if (normals->one_worker) return add_one_workers_face_normal(normals, a, b, c, x, y, z);
    add_through_window(normals, window, a, b, c, x, y, z);
}

// Adds what window holds to the shared sums and empties it.
void flush_normal_window(vertex_normals* normals, normal_window* window);

// Turns every sum into its vertex's normal of length 1 in the view's terms (all 0
// where the triangles' normals cancel out or there are none), on up to
// thread_count workers: each corner of the drawing then reads it instead of
// working it out and turning it again. No sum may be added after.
void normalise_vertex_normals(vertex_normals* normals, std::int64_t count, const picture_view& view,
                              int thread_count);

// The vertex's normal, of length 1 in the view's terms, once
// normalise_vertex_normals has run; false when its triangles' normals cancel
// out or it has none.
inline bool find_vertex_normal(const vertex_normals& normals, std::int64_t index, double* normal) {
    const std::atomic<std::int64_t>* sum = normals.sums.get() + 3 * index;
    // Each value on its own: copied through an array, the values were stored
    // one by one and loaded again two at once, which waits on the stores.
    const std::int64_t right = sum[0].load(std::memory_order_relaxed);
    const std::int64_t top = sum[1].load(std::memory_order_relaxed);
    const std::int64_t up = sum[2].load(std::memory_order_relaxed);
    std::memcpy(&normal[0], &right, sizeof right);
    std::memcpy(&normal[1], &top, sizeof top);
    std::memcpy(&normal[2], &up, sizeof up);
    return (right | top | up) != 0;  // a normal of length 1 has a value other than +0
}

}  // namespace objmap
