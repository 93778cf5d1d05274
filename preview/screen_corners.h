#pragma once
// Which pixel centres each vertex lies between, worked out once before the
// drawing pass, in 8 bytes a vertex: most triangles of a large mesh are
// smaller than a pixel and hold no pixel centre, and each is passed over by
// reading its corners' records instead of projecting them again at every
// triangle a vertex lends a corner to (about six times a vertex).
#include <cstdint>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "preview/picture_view.h"
#include "preview/stray_vertices.h"
#include "preview/vertex_gathering.h"

namespace objmap {

// A record's top for a vertex that can't be a drawn triangle's corner.
constexpr std::int16_t corner_infinite = -2;  // a coordinate beyond the float range
constexpr std::int16_t corner_stray = -3;     // a stray vertex

// Where a vertex falls, as the pixel centres around it: along each side
// of the picture the first at or after it, ceil(place - 0.5), and the last
// at or before it, floor(place - 0.5), each held within [-1, 32767].
struct screen_corner {
    std::int16_t left;    // the first column
    std::int16_t right;   // the last column
    std::int16_t top;     // the first row, or corner_infinite or corner_stray
    std::int16_t bottom;  // the last row
};

// Frees what project_vertices took.
struct free_corners {
    void operator()(screen_corner* corners) const;
};

using screen_corners = std::unique_ptr<screen_corner[], free_corners>;

// Each vertex's screen corner through view (whose sides are at most 32767
// pixels), on up to thread_count workers. False when there is no memory for them.
bool project_vertices(const gathered_vertices& vertices, const vertex_frame& frame, const picture_view& view,
                      int thread_count, screen_corners* corners);

// Whether a corner can be a drawn triangle's.
inline bool is_fine_corner(const screen_corner& corner) { return corner.top >= -1; }

// The pixel centres three corners' records span: the least of their first
// columns and rows, the most of their last ones. Its top is below -1 when a
// corner has a fault.
struct corner_box {
    int left;
    int right;
    int top;
    int bottom;
};

#if defined(__SSE2__)
// The least and the most of three records, field by field at once: the
// fields in their order, left, right, top and bottom, as 16-bit lanes.
inline void span_corner_lanes(const screen_corner& a, const screen_corner& b, const screen_corner& c, __m128i* least,
                              __m128i* most) {
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&a));
    const __m128i second = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&b));
    const __m128i third = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&c));
    *least = _mm_min_epi16(first, _mm_min_epi16(second, third));
    *most = _mm_max_epi16(first, _mm_max_epi16(second, third));
}
#endif

// Field by field at once where the target has SSE2.
inline corner_box span_corners(const screen_corner& a, const screen_corner& b, const screen_corner& c) {
    corner_box box;
#if defined(__SSE2__)
    __m128i least, most;
    span_corner_lanes(a, b, c, &least, &most);
    box.left = static_cast<std::int16_t>(_mm_extract_epi16(least, 0));
    box.right = static_cast<std::int16_t>(_mm_extract_epi16(most, 1));
    box.top = static_cast<std::int16_t>(_mm_extract_epi16(least, 2));
    box.bottom = static_cast<std::int16_t>(_mm_extract_epi16(most, 3));
#else
    const auto least = [](int p, int q, int r) { return p < q ? (p < r ? p : r) : (q < r ? q : r); };
    const auto most = [](int p, int q, int r) { return p > q ? (p > r ? p : r) : (q > r ? q : r); };
    box.left = least(a.left, b.left, c.left);
    box.right = most(a.right, b.right, c.right);
    box.top = least(a.top, b.top, c.top);
    box.bottom = most(a.bottom, b.bottom, c.bottom);
#endif
    return box;
}

// Whether the box of three fine corners holds a pixel centre of a width x
// height picture: exactly when the box around their places does.
inline bool box_holds_pixel_centre(const corner_box& box, int width, int height) {
    return box.right >= 0 && box.left <= width - 1 && box.left <= box.right && box.bottom >= 0 &&
           box.top <= height - 1 && box.top <= box.bottom;
}

// What three corners' records tell of their triangle before any projection.
enum corner_reach {
    reach_fault,  // a corner has a fault: an infinite coordinate or a stray
    reach_none,   // their box holds no pixel centre of the picture
    reach_centre  // their box holds one
};

// Whether three corners' records have a fault (span_corners' top below -1)
// and else whether their box holds a pixel centre of a width x height
// picture (box_holds_pixel_centre), in one go where the target has SSE2:
// the face pass weighs every triangle so. Each side holds a centre when the
// greater of its first and 0 is at most the less of its last and the
// picture's last.
inline corner_reach weigh_corners(const screen_corner& a, const screen_corner& b, const screen_corner& c,
                                  int width, int height) {
#if defined(__SSE2__)
    __m128i least, most;
    span_corner_lanes(a, b, c, &least, &most);
    // The top lane's bytes are 4 and 5, the left and top lanes' 0, 1, 4 and 5.
    if ((_mm_movemask_epi8(_mm_cmplt_epi16(least, _mm_set1_epi16(-1))) & 0x30) != 0) return reach_fault;
    const __m128i lasts = _mm_setr_epi16(0, static_cast<std::int16_t>(width - 1), 0,
                                         static_cast<std::int16_t>(height - 1), 0, 0, 0, 0);
    const __m128i low = _mm_max_epi16(least, _mm_setzero_si128());
    // The right and bottom lanes moved down onto the left and top ones.
    const __m128i high = _mm_srli_epi64(_mm_min_epi16(most, lasts), 16);
    return (_mm_movemask_epi8(_mm_cmpgt_epi16(low, high)) & 0x33) == 0 ? reach_centre : reach_none;
#else
    const corner_box box = span_corners(a, b, c);
    if (box.top < -1) return reach_fault;
    return box_holds_pixel_centre(box, width, height) ? reach_centre : reach_none;
#endif
}

}  // namespace objmap
