#include "preview/vertex_normals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "converter/parallel/part_jobs.h"

namespace objmap {

namespace {

// A triangle of the mesh's whole size gives sums near 2^40: small triangles
// of a mesh of millions still keep five digits, and a million large ones
// around one vertex stay below 2^62.
constexpr double whole_size_units = 1099511627776.0;  // 2^40

}  // namespace

bool open_vertex_normals(vertex_normals* normals, std::int64_t count, const vertex_bounds& bounds, int thread_count) {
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
    // first store, two faults a page. Each page written first faults once.
    if (normals->one_worker) {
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

struct normalising_run {
    vertex_normals* normals = nullptr;
    std::size_t count = 0;
};

// The normal's values are kept in the sums' own slots, bit for bit.
bool normalise_vertices(void* context, std::size_t job, char*, std::size_t) {
    const auto* run = static_cast<const normalising_run*>(context);
    const std::size_t end = std::min(run->count, (job + 1) * vertices_a_job);
    for (std::size_t vertex = job * vertices_a_job; vertex < end; ++vertex) {
        std::atomic<std::int64_t>* sum = run->normals->sums.get() + 3 * vertex;
        double normal[3];
        double length = 0;
        for (int axis = 0; axis < 3; ++axis) {
            normal[axis] = static_cast<double>(sum[axis].load(std::memory_order_relaxed));
            length += normal[axis] * normal[axis];
        }
        if (length == 0) continue;  // all 0 already
        length = std::sqrt(length);
        for (int axis = 0; axis < 3; ++axis) {
            normal[axis] /= length;
            std::int64_t bits = 0;
            std::memcpy(&bits, &normal[axis], sizeof bits);
            sum[axis].store(bits, std::memory_order_relaxed);
        }
    }
    return true;
}

}  // namespace

void normalise_vertex_normals(vertex_normals* normals, std::int64_t count, int thread_count) {
    normalising_run run;
    run.normals = normals;
    run.count = static_cast<std::size_t>(count);
    job_workers workers;  // the jobs read no file
    workers.thread_count = thread_count;
    run_part_jobs((run.count + vertices_a_job - 1) / vertices_a_job, workers, normalise_vertices, &run);
}

bool find_vertex_normal(const vertex_normals& normals, std::int64_t index, double* normal) {
    const std::atomic<std::int64_t>* sum = normals.sums.get() + 3 * index;
    std::int64_t bits[3];
    for (int axis = 0; axis < 3; ++axis) bits[axis] = sum[axis].load(std::memory_order_relaxed);
    if ((bits[0] | bits[1] | bits[2]) == 0) return false;  // a normal of length 1 has a value other than +0
    std::memcpy(normal, bits, sizeof bits);
    return true;
}

}  // namespace objmap
