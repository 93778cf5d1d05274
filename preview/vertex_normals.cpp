#include "preview/vertex_normals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "converter/parallel/part_jobs.h"

namespace objmap {

namespace {

// A triangle of the mesh's whole size gives sums near 2^40: small triangles
// of a mesh of millions still keep five digits, and a million large ones
// around one vertex stay below 2^62.
constexpr double whole_size_units = 1099511627776.0;  // 2^40

}  // namespace

bool open_vertex_normals(vertex_normals* normals, std::int64_t count, std::int64_t triangles,
                         const vertex_bounds& bounds, int thread_count) {
    normals->one_worker = thread_count <= 1;
    if (static_cast<std::uint64_t>(count) > std::numeric_limits<std::size_t>::max() / (3 * sizeof(std::int64_t))) {
        return false;
    }
    // Memory the system hands over zeroed: on several workers the pages are
    // touched first by those that add to them, not all by this thread beforehand.
    const std::size_t values = 3 * static_cast<std::size_t>(count);
    static_assert(sizeof(std::atomic<std::int64_t>) == sizeof(std::int64_t), "an atomic sum is a plain one's size");
    normals->sums.reset(static_cast<std::atomic<std::int64_t>*>(std::calloc(values ? values : 1, sizeof(std::int64_t))));
    if (normals->sums == nullptr) return false;
    // One worker adds to a sum by a load and a store: a page first read is
    // the system's one page of zeros, replaced by a page of its own at the
    // first store, two faults a page. Each page written first faults once;
    // but only where the triangles' corners may reach most of the vertices:
    // a mesh of vertices alone would hold all its pages for nothing.
    if (normals->one_worker && triangles >= count / 3) {
        constexpr std::size_t sums_a_page = 4096 / sizeof(std::int64_t);
        for (std::size_t i = 0; i < values; i += sums_a_page) normals->sums[i].store(0, std::memory_order_relaxed);
    }
    double size = 0;
    for (int axis = 0; axis < 3; ++axis) size = std::fmax(size, bounds_extent(bounds, axis));
    normals->scale = size > 0 ? whole_size_units / (size * size) : 1;
    return true;
}

void free_sums::operator()(std::atomic<std::int64_t>* sums) const { std::free(sums); }

void clear_vertex_normals(vertex_normals* normals, std::int64_t count) {
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(count); ++i) {
        normals->sums[i].store(0, std::memory_order_relaxed);
    }
}

// A normal in the sums' units.
void measure_units(const vertex_normals& normals, const double* normal, std::int64_t* units) {
    for (int axis = 0; axis < 3; ++axis) units[axis] = measure_unit(normal[axis] * normals.scale);
}

void add_face_normal(vertex_normals* normals, const std::int64_t* index, const double* normal) {
    std::int64_t units[3];
    measure_units(*normals, normal, units);
    for (int corner = 0; corner < 3; ++corner) {
        std::atomic<std::int64_t>* sum = normals->sums.get() + 3 * index[corner];
        for (int axis = 0; axis < 3; ++axis) {
            if (units[axis] != 0) sum[axis].fetch_add(units[axis], std::memory_order_relaxed);
        }
    }
}

void flush_normal_window(vertex_normals* normals, normal_window* window) {
    for (std::int64_t vertex = window->low; vertex <= window->high; ++vertex) {
        std::uint64_t* sum = window->sums.data() + 3 * (vertex - window->first);
        std::atomic<std::int64_t>* shared = normals->sums.get() + 3 * vertex;
        for (int axis = 0; axis < 3; ++axis) {
            if (sum[axis] == 0) continue;
            shared[axis].fetch_add(static_cast<std::int64_t>(sum[axis]), std::memory_order_relaxed);
            sum[axis] = 0;
        }
    }
    window->low = 0;
    window->high = -1;
}

[[gnu::noinline]] void add_through_window(vertex_normals* normals, normal_window* window, std::int64_t a,
                                        std::int64_t b, std::int64_t c, double x, double y, double z) {
    const std::int64_t index[3] = {a, b, c};
    const double normal[3] = {x, y, z};
    constexpr std::int64_t window_vertices = 16384;
    std::int64_t low = index[0], high = index[0];
    for (int i = 1; i < 3; ++i) {
        low = index[i] < low ? index[i] : low;
        high = index[i] > high ? index[i] : high;
    }
    if (high - low >= window_vertices) return add_face_normal(normals, index, normal);
    if (window->sums.empty()) window->sums.assign(3 * window_vertices, 0);
    if (low < window->first || high >= window->first + window_vertices) {
        flush_normal_window(normals, window);
        window->first = low;
    }
    std::int64_t units[3];
    measure_units(*normals, normal, units);
    for (int i = 0; i < 3; ++i) {
        std::uint64_t* sum = window->sums.data() + 3 * (index[i] - window->first);
        for (int axis = 0; axis < 3; ++axis) sum[axis] += static_cast<std::uint64_t>(units[axis]);
    }
    if (window->high < window->low) {
        window->low = low;
        window->high = high;
    } else {
        window->low = low < window->low ? low : window->low;
        window->high = high > window->high ? high : window->high;
    }
}

namespace {

// Vertices normalised a job.
constexpr std::size_t vertices_a_job = std::size_t{1} << 16;

std::int64_t bits_of(double value) {
    std::int64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct normalising_run {
    vertex_normals* normals = nullptr;
    std::size_t count = 0;
    const picture_view* view = nullptr;
};

// The vertex's normal in the view's terms (to the right, to the top, up: axes
// right, top, negated when top_negative, and the third), kept in its sums'
// own slots, bit for bit; its sums are left all 0 when they are.
template <int right, int top, bool top_negative>
void normalise_one(std::atomic<std::int64_t>* sum) {
    constexpr int up = 3 - right - top;
    // Each value on its own: through an array the compiler stored them one
    // by one and loaded them again two at once, which waits on the stores.
    const double along[3] = {static_cast<double>(sum[0].load(std::memory_order_relaxed)),
                             static_cast<double>(sum[1].load(std::memory_order_relaxed)),
                             static_cast<double>(sum[2].load(std::memory_order_relaxed))};
    const double squares = along[0] * along[0] + along[1] * along[1] + along[2] * along[2];
    if (squares == 0) return;  // all 0 already
    const double length = std::sqrt(squares);
    sum[0].store(bits_of(along[right] / length), std::memory_order_relaxed);
    sum[1].store(bits_of((top_negative ? -along[top] : along[top]) / length), std::memory_order_relaxed);
    sum[2].store(bits_of(along[up] / length), std::memory_order_relaxed);
}

// normalise_one for vertices [first, end). Where the target has SSE2, two
// vertices at a time: one square root and three divisions for both, which
// the divider takes about as long as one of each. Each lane rounds as the
// scalar operation does, so the normals are the same.
template <int right, int top, bool top_negative>
void normalise_in_view(std::atomic<std::int64_t>* sums, std::size_t first, std::size_t end) {
    std::size_t vertex = first;
#if defined(__SSE2__)
    constexpr int up = 3 - right - top;
    for (; vertex + 1 < end; vertex += 2) {
        std::atomic<std::int64_t>* sum = sums + 3 * vertex;
        // Each axis of the two vertices in one register, the first in the low lane.
        __m128d along[3];
        for (int axis = 0; axis < 3; ++axis) {
            along[axis] = _mm_set_pd(static_cast<double>(sum[3 + axis].load(std::memory_order_relaxed)),
                                     static_cast<double>(sum[axis].load(std::memory_order_relaxed)));
        }
        const __m128d squares =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(along[0], along[0]), _mm_mul_pd(along[1], along[1])),
                       _mm_mul_pd(along[2], along[2]));
        if (_mm_movemask_pd(_mm_cmpeq_pd(squares, _mm_setzero_pd())) != 0) {
            normalise_one<right, top, top_negative>(sum);
            normalise_one<right, top, top_negative>(sum + 3);
            continue;
        }
        const __m128d length = _mm_sqrt_pd(squares);
        const __m128d to_top = top_negative ? _mm_xor_pd(along[top], _mm_set1_pd(-0.0)) : along[top];
        const __m128d turned[3] = {_mm_div_pd(along[right], length), _mm_div_pd(to_top, length),
                                   _mm_div_pd(along[up], length)};
        for (int axis = 0; axis < 3; ++axis) {
            sum[axis].store(bits_of(_mm_cvtsd_f64(turned[axis])), std::memory_order_relaxed);
            sum[3 + axis].store(bits_of(_mm_cvtsd_f64(_mm_unpackhi_pd(turned[axis], turned[axis]))),
                                std::memory_order_relaxed);
        }
    }
#endif
    for (; vertex < end; ++vertex) normalise_one<right, top, top_negative>(sums + 3 * vertex);
}

bool normalise_vertices(void* context, std::size_t job, char*, std::size_t) {
    const auto* run = static_cast<const normalising_run*>(context);
    const std::size_t first = job * vertices_a_job;
    const std::size_t end = std::min(run->count, first + vertices_a_job);
    std::atomic<std::int64_t>* sums = run->normals->sums.get();
    const picture_view& view = *run->view;
    // The views choose_view makes, each with its axes known to the compiler.
    if (view.right == axis_x && view.top == axis_z && view.top_negative) {
        normalise_in_view<axis_x, axis_z, true>(sums, first, end);
    } else if (view.right == axis_x && view.top == axis_y && !view.top_negative) {
        normalise_in_view<axis_x, axis_y, false>(sums, first, end);
    } else if (view.right == axis_y && view.top == axis_z && !view.top_negative) {
        normalise_in_view<axis_y, axis_z, false>(sums, first, end);
    } else {
        for (std::size_t vertex = first; vertex < end; ++vertex) {
            normalise_one<axis_x, axis_y, false>(sums + 3 * vertex);
            std::atomic<std::int64_t>* sum = sums + 3 * vertex;
            double normal[3], turned[3];
            std::int64_t bits[3];
            for (int axis = 0; axis < 3; ++axis) bits[axis] = sum[axis].load(std::memory_order_relaxed);
            if ((bits[0] | bits[1] | bits[2]) == 0) continue;  // none: left all +0
            std::memcpy(normal, bits, sizeof normal);
            turn_to_view(view, normal, turned);
            for (int axis = 0; axis < 3; ++axis) sum[axis].store(bits_of(turned[axis]), std::memory_order_relaxed);
        }
    }
    return true;
}

}  // namespace

void normalise_vertex_normals(vertex_normals* normals, std::int64_t count, const picture_view& view,
                              int thread_count) {
    normalising_run run;
    run.normals = normals;
    run.count = static_cast<std::size_t>(count);
    run.view = &view;
    job_workers workers;  // the jobs read no file
    workers.thread_count = thread_count;
    run_part_jobs((run.count + vertices_a_job - 1) / vertices_a_job, workers, normalise_vertices, &run);
}

}  // namespace objmap
