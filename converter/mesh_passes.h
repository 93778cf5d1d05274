#pragma once
// The two passes over the mesh input file, or over a part of it: counting and
// translating, over an input, an output and a console that the caller has opened.
#include <cstdint>

#include "converter/console.h"
#include "formats/mesh_line_reader.h"
#include "formats/mesh_records.h"
#include "formats/terrain_mesh_writer.h"
#include "formats/usual_face_line.h"

namespace objmap {

struct mesh_counts {
    std::int64_t vertex_lines = 0;
    std::int64_t face_records = 0;  // one a face line, n-2 for a polygon of n corners
    // Counted by the counting pass alone: the lines other than vertex lines
    // and face lines seen to hold only corners' bytes (digits, '/', spaces,
    // tabs, CRs). A face line of such bytes may be counted here too, where
    // the pass can't tell at once; none of another kind is left out.
    std::int64_t other_lines = 0;
};

// Counting pass: counts vertex lines, face records and other lines from where
// the input stands to its end. Parses nothing but the corners of face lines. When
// last_code is given, it becomes the code of each material line in turn
// (an unknown material is shown by the translating pass only).
mesh_counts count_mesh_lines(mesh_input* input, terrain_code* last_code = nullptr);

// What the translating pass holds from line to line. The pass over a part of
// the input starts with the counts and the code of the lines before it, but
// not with their held vertex and face: the fields past vertex_fields_held and
// face_fields_held are taken from before the part when a line first needs them.
struct translation_state {
    // The lines so far: vertex lines count for relative indices, and the face
    // count line is due while no face record has been seen.
    mesh_counts seen;
    terrain_code code = initial_terrain_code;
    held_vertex vertex;
    held_face face;
    int vertex_fields_held = 3;
    int face_fields_held = 3;
    face_record_start face_start;  // made again whenever code has changed since
};

// Where a part's translation takes the held vertex and face in force before
// the part: take fills every field past those held and sets both to 3.
struct carried_records {
    void* context = nullptr;
    void (*take)(void* context, translation_state* state) = nullptr;
};

// Gives the fields of state past those held the values of vertex and face.
void fill_carried_fields(translation_state* state, const held_vertex& vertex, const held_face& face);

// Translating pass from where the input stands to its end: a vertex record for
// every vertex line, face records for every face line (face_count as a count
// line ahead of the first of the whole input), and the terrain code changed at
// every material line. Stops at the first failed write.
void translate_mesh_lines(mesh_input* input, mesh_output* output, std::int64_t face_count, const console& out,
                          translation_state* state, const carried_records& carried);

// The translating pass over the whole input, with nothing held before it;
// returns what it saw.
mesh_counts translate_mesh(mesh_input* input, mesh_output* output, std::int64_t face_count, const console& out);

}  // namespace objmap
