#include "preview/vertex_normals.h"

#include <cmath>
#include <limits>
#include <new>

namespace objmap {

namespace {

// A triangle of the mesh's whole size gives sums near 2^40: small triangles
// of a mesh of millions still keep five digits, and a million large ones
// around one vertex stay below 2^62.
constexpr double whole_size_units = 1099511627776.0;  // 2^40
constexpr double largest_units = 4611686018427387904.0;  // 2^62

}  // namespace

bool open_vertex_normals(vertex_normals* normals, std::int64_t count, const vertex_bounds& bounds) {
    if (static_cast<std::uint64_t>(count) > std::numeric_limits<std::size_t>::max() / (3 * sizeof(std::int64_t))) {
        return false;
    }
    const std::size_t values = 3 * static_cast<std::size_t>(count);
    normals->sums.reset(new (std::nothrow) std::atomic<std::int64_t>[values]);
    if (normals->sums == nullptr) return false;
    clear_vertex_normals(normals, count);
    double size = 0;
    for (int axis = 0; axis < 3; ++axis) size = std::fmax(size, bounds_extent(bounds, axis));
    normals->scale = size > 0 ? whole_size_units / (size * size) : 1;
    return true;
}

void clear_vertex_normals(vertex_normals* normals, std::int64_t count) {
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(count); ++i) {
        normals->sums[i].store(0, std::memory_order_relaxed);
    }
}

void add_face_normal(vertex_normals* normals, const std::int64_t* index, const double* normal) {
    std::int64_t units[3];
    for (int axis = 0; axis < 3; ++axis) {
        const double scaled = std::fmax(-largest_units, std::fmin(largest_units, normal[axis] * normals->scale));
        units[axis] = static_cast<std::int64_t>(scaled);
    }
    for (int corner = 0; corner < 3; ++corner) {
        std::atomic<std::int64_t>* sum = normals->sums.get() + 3 * index[corner];
        for (int axis = 0; axis < 3; ++axis) {
            if (units[axis] != 0) sum[axis].fetch_add(units[axis], std::memory_order_relaxed);
        }
    }
}

bool find_vertex_normal(const vertex_normals& normals, std::int64_t index, double* normal) {
    const std::atomic<std::int64_t>* sum = normals.sums.get() + 3 * index;
    double length = 0;
    for (int axis = 0; axis < 3; ++axis) {
        normal[axis] = static_cast<double>(sum[axis].load(std::memory_order_relaxed));
        length += normal[axis] * normal[axis];
    }
    if (length == 0) return false;
    length = std::sqrt(length);
    for (int axis = 0; axis < 3; ++axis) normal[axis] /= length;
    return true;
}

}  // namespace objmap
