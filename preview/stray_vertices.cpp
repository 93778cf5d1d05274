#include "preview/stray_vertices.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace objmap {

namespace {

// The hundredths are taken from at most this many vertices.
constexpr std::int64_t sample_size = 65536;
// The sample's i-th vertex is i times this, a prime, modulo the count: its
// vertices fall on every place of any period of the mesh's vertex lines,
// where an even step that is a multiple of the period would see one kind.
constexpr std::int64_t sample_stride = 2654435761;

// Whether any of count vertices is a stray of frame: is_stray without a
// branch for each vertex.
bool has_stray(const vertex_frame& frame, const float* coordinates, std::int64_t count) {
    const float largest = std::numeric_limits<float>::max();
    bool any = false;
    for (std::int64_t i = 0; i < count; ++i) {
        const float* point = coordinates + 3 * i;
        for (int axis = 0; axis < 3; ++axis) {
            const float value = point[axis];
            any |= (std::fabs(value) <= largest) & ((value < frame.keep.low[axis]) | (value > frame.keep.high[axis]));
        }
    }
    return any;
}

}  // namespace

vertex_frame find_vertex_frame(const gathered_vertices& vertices) {
    vertex_frame frame;
    const float infinity = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        frame.keep.low[axis] = -infinity;
        frame.keep.high[axis] = infinity;
    }
    const float* coordinates = vertices.coordinates.get();
    const std::int64_t sampled = std::min(vertices.count, sample_size);
    // A count the stride divides (from 2.6 G vertices) is sampled from its start.
    const std::int64_t stride =
        vertices.count <= sample_size ? 1 : (vertices.count % sample_stride == 0 ? 1 : sample_stride % vertices.count);
    float low[3], high[3];
    double widest = 0;
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<float> sample;
        std::int64_t at = 0;
        for (std::int64_t i = 0; i < sampled; ++i) {
            const float value = coordinates[3 * at + axis];
            if (std::isfinite(value)) sample.push_back(value);
            at += stride;
            if (at >= vertices.count) at -= vertices.count;
        }
        if (sample.empty()) return frame;
        const std::size_t last = sample.size() - 1;
        std::nth_element(sample.begin(), sample.begin() + last / 100, sample.end());
        low[axis] = sample[last / 100];
        std::nth_element(sample.begin(), sample.begin() + (last - last / 100), sample.end());
        high[axis] = sample[last - last / 100];
        widest = std::fmax(widest, static_cast<double>(high[axis]) - low[axis]);
    }
    if (widest > 0) {
        for (int axis = 0; axis < 3; ++axis) {
            frame.keep.low[axis] = static_cast<float>(low[axis] - widest);
            frame.keep.high[axis] = static_cast<float>(high[axis] + widest);
        }
    }
    // Most meshes have no stray: the bulk is then the bounds of every
    // vertex, which the vertex pass found in the same order. Those bounds
    // hold every finite coordinate, so where they lie within the frame no
    // vertex lies beyond it, and the vertices needn't be read again.
    bool bounds_within = true;
    for (int axis = 0; axis < 3; ++axis) {
        bounds_within = bounds_within && !(vertices.bounds.low[axis] < frame.keep.low[axis]) &&
                        !(vertices.bounds.high[axis] > frame.keep.high[axis]);
    }
    if (bounds_within || !has_stray(frame, coordinates, vertices.count)) {
        frame.bulk = vertices.bounds;
        return frame;
    }
    for (std::int64_t i = 0; i < vertices.count; ++i) {
        const float* point = coordinates + 3 * i;
        if (is_stray(frame, point)) {
            frame.has_strays = true;
            continue;
        }
        for (int axis = 0; axis < 3; ++axis) widen_bounds(&frame.bulk, axis, point[axis]);
    }
    return frame;
}

}  // namespace objmap
