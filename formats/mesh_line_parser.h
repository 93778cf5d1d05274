#pragma once
// The numbers that vertex and face lines supply.
#include <cstdint>

#include "formats/mesh_line_reader.h"
#include "formats/mesh_records.h"
#include "platform/vector_units.h"

namespace objmap {

// Reads up to three coordinates after the line's first character, each after
// any white space, into the texts of x, y and z in turn; the first that can't
// be read stops the reading and leaves the rest of the held vertex as it was.
// Returns how many it read.
int parse_vertex_line(const mesh_line& line, held_vertex* vertex);

// As parse_vertex_line, but into the values themselves: value[0], value[1]
// and value[2] are x, y and z, each correctly rounded to single precision.
int parse_vertex_values(const mesh_line& line, float* value);

// Reading position in a face line's corners.
struct face_corners {
    const char* begin = nullptr;  // the line's text, which the number reading may look at
    const char* next = nullptr;
    const char* end = nullptr;
    std::int64_t vertex_count = 0;  // vertex lines read so far, for relative indices
};

// Starts reading the corners after the line's first character.
face_corners start_face_corners(const mesh_line& line, std::int64_t vertex_count);

// Reads the next corner's vertex index as the text of a 0-based index: i gives
// i-1, 0 gives -1, and a negative i gives vertex_count+i. A corner is white
// space, then a whole number, then, right after a '/', a texture/normal tail up
// to the next white space. False, for this and every later call, once a corner
// has no number.
bool read_face_corner(face_corners* corners, index_text* index);

// Reads up to `wanted` corners in turn into index[0], index[1], ... as
// read_face_corner does; returns how many it read.
int read_face_corners(face_corners* corners, index_text* index, int wanted);

// As read_face_corner and read_face_corners, but into the 0-based indices as
// numbers: the same index the text of read_face_corner writes.
bool read_face_corner(face_corners* corners, std::int64_t* index);
int read_face_corners(face_corners* corners, std::int64_t* index, int wanted);

// The next triangle of a polygon's fan (c1 c2 c3), (c1 c3 c4), ...: the first
// corner stays, the last becomes the middle one and corner the last.
template <typename Index>
inline void advance_face_fan(Index* index, const Index& corner) {
    index[1] = index[2];
    index[2] = corner;
}

// A face line's triangles over the held face (index_text or std::int64_t
// indices): up to three corners overwrite those held, and *fields_held
// rises to those the line supplied (held[i] at or past it are still those
// before a part). Then, while some are, take_held(held) is asked to fill
// them: when it returns false the triangle waits, and is neither taken nor
// followed by more. Else take(held) is called for the first triangle and
// for each further corner's triangle of the fan, leaving the last one held.
// Returns the number of triangles: one for up to three corners, n-2 for n.
template <typename Index, typename TakeHeld, typename Take>
inline std::int64_t read_face_fan(face_corners* corners, Index* held, int* fields_held, TakeHeld&& take_held,
                                  Take&& take) {
    const int supplied = read_face_corners(corners, held, 3);
    if (supplied > *fields_held) *fields_held = supplied;
    if (*fields_held < 3 && !take_held(held)) return 1;
    take(static_cast<const Index*>(held));
    if (supplied < 3) return 1;
    std::int64_t triangles = 1;
    Index corner;
    while (read_face_corner(corners, &corner)) {
        advance_face_fan(held, corner);
        take(static_cast<const Index*>(held));
        ++triangles;
    }
    return triangles;
}

// The face records a face line makes: one for up to three corners, n-2 for a
// polygon of n corners (written as a fan).
std::int64_t count_face_records(const mesh_line& line);

// count_face_records of the face line from text to its line feed at feed
// (line_before_feed's line): at once when it surely has at most three
// corners. The 32 bytes from text on must be readable.
std::int64_t count_face_records_before_feed(const char* text, const char* feed);

// Whether the face line text[0, length) (its 'f' first, without its line
// feed) surely has at most three corners: after its 'f' only digits, '/',
// spaces, tabs and CRs, in at most three runs. False when it can't tell.
// Sixteen bytes at a time with SSE2, for lines shorter than 32 bytes, whose
// 32 bytes from text on must be readable; elsewhere byte by byte.
bool has_at_most_three_plain_corners(const char* text, std::size_t length);
// The same test byte by byte, for any length: what builds without SSE2 use.
bool has_at_most_three_plain_corners_bytewise(const char* text, std::size_t length);

#if defined(OBJMAP_AVX2_WAYS)
// has_at_most_three_plain_corners with the 32 bytes classed in one AVX2
// test: only where runs_avx2().
[[gnu::target("avx2")]] bool has_at_most_three_plain_corners_avx2(const char* text, std::size_t length);
#endif

}  // namespace objmap
