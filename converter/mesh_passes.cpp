#include "converter/mesh_passes.h"

#include <cstring>

#include "converter/terrain_classification.h"
#include "formats/line_kind.h"
#include "formats/mesh_line_parser.h"

namespace objmap {

namespace {

// Output that shows nothing: a counting pass notes materials without showing them.
void show_nothing(void*, const char*, std::size_t) {}

// A record needs fields that no line of this pass has supplied yet: they are
// those in force before it. A pass over the whole input holds all from the start.
void take_carried_fields(translation_state* state, const carried_records& carried) {
    carried.take(carried.context, state);
}

// Writes a face line's records: one for up to three corners, else the fan
// (c1 c2 c3), (c1 c3 c4), ..., leaving the last triangle held.
// Returns the number of records written.
std::int64_t translate_face_line(const mesh_line& line, translation_state* state, const carried_records& carried,
                                 mesh_output* output) {
    held_face* face = &state->face;
    face_corners corners = start_face_corners(line, state->seen.vertex_lines);
    const int supplied = read_face_corners(&corners, face->index, 3);
    if (supplied > state->face_fields_held) state->face_fields_held = supplied;
    if (state->face_fields_held < 3) take_carried_fields(state, carried);
    write_face_record(output, state->code, *face);
    if (supplied < 3) return 1;
    std::int64_t records = 1;
    index_text corner;
    while (read_face_corners(&corners, &corner, 1) == 1) {
        advance_face_fan(face->index, corner);
        write_face_record(output, state->code, *face);
        ++records;
    }
    return records;
}

}  // namespace

// Both passes stay functions of their own: inlined into the part's counting
// and translation, their loops took 1.5% more instructions.
[[gnu::noinline]] mesh_counts count_mesh_lines(mesh_input* input, terrain_code* last_code) {
    mesh_counts counts;
    console silent;
    silent.write_output = show_nothing;
    silent.write_error = show_nothing;
    mesh_line line;
    while (read_mesh_line(input, &line)) {
        const line_kind kind = last_code != nullptr ? classify_line(line) : classify_line_start(line);
        if (kind == line_kind::vertex) ++counts.vertex_lines;
        else if (kind == line_kind::face) counts.face_records += count_face_records(line);
        else if (kind == line_kind::material) *last_code = classify_material(line, silent);
    }
    return counts;
}

void fill_carried_fields(translation_state* state, const held_vertex& vertex, const held_face& face) {
    for (int i = state->vertex_fields_held; i < 3; ++i) {
        std::memcpy(state->vertex.text[i], vertex.text[i], sizeof vertex.text[i]);
        state->vertex.length[i] = vertex.length[i];
    }
    for (int i = state->face_fields_held; i < 3; ++i) state->face.index[i] = face.index[i];
    state->vertex_fields_held = 3;
    state->face_fields_held = 3;
}

[[gnu::noinline]] void translate_mesh_lines(mesh_input* input, mesh_output* output, std::int64_t face_count,
                                            const console& out, translation_state* state, const carried_records& carried) {
    mesh_line line;
    while (output->error == 0 && read_mesh_line(input, &line)) {
        switch (classify_line(line)) {
            case line_kind::vertex: {
                const int supplied = parse_vertex_line(line, &state->vertex);
                if (supplied > state->vertex_fields_held) state->vertex_fields_held = supplied;
                if (state->vertex_fields_held < 3) take_carried_fields(state, carried);
                write_vertex_record(output, state->vertex);
                ++state->seen.vertex_lines;
                break;
            }
            case line_kind::face:
                if (state->seen.face_records == 0) write_count_line(output, face_count);
                state->seen.face_records += translate_face_line(line, state, carried, output);
                break;
            case line_kind::material:
                state->code = classify_material(line, out);
                break;
            case line_kind::other:
                break;
        }
    }
}

mesh_counts translate_mesh(mesh_input* input, mesh_output* output, std::int64_t face_count, const console& out) {
    translation_state state;
    translate_mesh_lines(input, output, face_count, out, &state, carried_records{});
    return state.seen;
}

}  // namespace objmap
