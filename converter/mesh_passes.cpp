#include "converter/mesh_passes.h"

#include <cstring>

#include "converter/terrain_classification.h"
#include "formats/line_kind.h"
#include "formats/mesh_line_parser.h"
#include "formats/usual_lines.h"
#include "numbers/text_scan.h"
#include "platform/vector_units.h"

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
    face_corners corners = start_face_corners(line, state->seen.vertex_lines);
    return read_face_fan(
        &corners, state->face.index, &state->face_fields_held,
        [&](index_text*) {
            take_carried_fields(state, carried);
            return true;
        },
        [&](const index_text*) { write_face_record(output, state->code, state->face); });
}

// What the counting pass makes of one line.
void count_line(const mesh_line& line, mesh_counts* counts, terrain_code* last_code, const console& silent) {
    const line_kind kind = last_code != nullptr ? classify_line(line) : classify_line_start(line);
    if (kind == line_kind::vertex) {
        ++counts->vertex_lines;
        return;
    }
    if (kind == line_kind::face) {
        counts->face_records += count_face_records(line);
        if (has_at_most_three_plain_corners_bytewise(line.text, line.length)) return;
    } else if (kind == line_kind::material) {
        *last_code = classify_material(line, silent);
    }
    ++counts->other_lines;
}

// The counting pass's ways of finding line feeds and testing face lines:
// SSE2 (or the portable ways), and AVX2 where the processor runs it.
struct narrow_counting {
    template <typename Visit>
    static void visit(const char* begin, const char* end, Visit visit) {
        visit_lines(begin, end, visit);
    }
    static bool has_plain_corners(const char* text, const char* feed) {
        return has_at_most_three_plain_corners(text, static_cast<std::size_t>(feed - text));
    }
};
#if defined(OBJMAP_AVX2_WAYS)
struct avx2_counting {
    template <typename Visit>
    static void visit(const char* begin, const char* end, Visit visit) {
        visit_lines_by_blocks<avx2_line_feeds>(begin, end, visit);
    }
    [[gnu::target("avx2")]] static bool has_plain_corners(const char* text, const char* feed) {
        return has_at_most_three_plain_corners_avx2(text, static_cast<std::size_t>(feed - text));
    }
};
#endif

// count_line for every line of [begin, end), which take_buffered_lines gave:
// the kind from the line's first two bytes where they stand (classify_line_start's
// rule), a line built only for a face line that may have more than three
// corners and for the other lines when materials are noted. Those lines stop
// the walk and are counted outside it, which then starts again after them:
// a walk that makes no call keeps its vector constants in registers.
template <typename Ways>
void count_buffered_lines(const char* begin, const char* end, mesh_counts* counts, terrain_code* last_code,
                          const console& silent) {
    std::int64_t vertex_lines = 0;
    std::int64_t face_records = 0;
    std::int64_t other_lines = 0;
    for (const char* from = begin; from < end;) {
        const char* other = nullptr;
        const char* other_feed = nullptr;
        bool other_is_face = false;
        Ways::visit(from, end, [&](const char* text, const char* feed) {
            const char first = text[0];
            // text[1] is at most the line feed: a bare "v" has no letter after it.
            if ((first == 'v' || first == 'f') && !is_ascii_letter(text[1])) {
                if (first == 'v') {
                    ++vertex_lines;
                    return true;
                }
                if (Ways::has_plain_corners(text, feed)) {
                    ++face_records;
                    return true;
                }
                other_is_face = true;
            } else if (last_code == nullptr) {
                ++other_lines;
                return true;
            }
            other = text;
            other_feed = feed;
            return false;
        });
        if (other == nullptr) break;
        ++other_lines;
        if (other_is_face) {
            face_records += count_face_records_before_feed(other, other_feed);
        } else {
            const mesh_line line = line_before_feed(other, other_feed);
            if (classify_line(line) == line_kind::material) *last_code = classify_material(line, silent);
        }
        from = other_feed + 1;
    }
    counts->vertex_lines += vertex_lines;
    counts->face_records += face_records;
    counts->other_lines += other_lines;
}

#if defined(OBJMAP_AVX2_WAYS)
// count_buffered_lines built for AVX2. The compiler inlines code built for
// AVX2 only into code built for it, which the line walk and its lambda are
// not: flattened, the whole walk is inlined here, AVX2 ways and all, where
// it would otherwise call them for every block and face line.
[[gnu::target("avx2"), gnu::flatten]] void count_buffered_lines_avx2(const char* begin, const char* end,
                                                                     mesh_counts* counts, terrain_code* last_code,
                                                                     const console& silent) {
    count_buffered_lines<avx2_counting>(begin, end, counts, last_code, silent);
}
#endif

// What the translating pass makes of one line; the straight ways only where
// usual_line_reach bytes from its start may be read.
[[gnu::always_inline]] inline void translate_line(const mesh_line& line, bool has_reach, mesh_output* output, std::int64_t face_count,
                           const console& out, translation_state* state, const carried_records& carried) {
    // The usual lines first, told by their first two bytes ("v " and "f "
    // are vertex and face lines); a face line only once the face count line
    // is written, so that no way writes it twice.
    if (has_reach && line.number_end >= 2 && line.text[1] == ' ') {
        if (line.text[0] == 'v' && translate_usual_vertex_line(line, &state->vertex, output)) {
            state->vertex_fields_held = 3;
            ++state->seen.vertex_lines;
            return;
        }
        if (line.text[0] == 'f' && state->seen.face_records != 0) {
            if (state->face_start.code != state->code) make_face_record_start(&state->face_start, state->code);
            if (translate_usual_face_line(line, state->face_start, &state->face, output)) {
                state->face_fields_held = 3;
                ++state->seen.face_records;
                return;
            }
        }
    }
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

}  // namespace

// Both passes stay functions of their own: inlined into the part's counting
// and translation, their loops took 1.5% more instructions.
[[gnu::noinline]] mesh_counts count_mesh_lines(mesh_input* input, terrain_code* last_code) {
    mesh_counts counts;
    console silent;
    silent.write_output = show_nothing;
    silent.write_error = show_nothing;
    for (;;) {
        const char* begin;
        const char* end;
        if (take_buffered_lines(input, &begin, &end)) {
#if defined(OBJMAP_AVX2_WAYS)
            if (runs_avx2()) {
                count_buffered_lines_avx2(begin, end, &counts, last_code, silent);
                continue;
            }
#endif
            count_buffered_lines<narrow_counting>(begin, end, &counts, last_code, silent);
            continue;
        }
        mesh_line line;
        if (!read_mesh_line(input, &line)) break;
        count_line(line, &counts, last_code, silent);
    }
    return counts;
}

void fill_carried_fields(translation_state* state, const held_vertex& vertex, const held_face& face) {
    for (int i = state->vertex_fields_held; i < 3; ++i) {
        std::memcpy(state->vertex.text[i], vertex.text[i], sizeof vertex.text[i]);
        state->vertex.length[i] = vertex.length[i];
    }
    fill_fields_from(state->face.index, state->face_fields_held, face.index);
    state->vertex_fields_held = 3;
    state->face_fields_held = 3;
}

[[gnu::noinline]] void translate_mesh_lines(mesh_input* input, mesh_output* output, std::int64_t face_count,
                                            const console& out, translation_state* state, const carried_records& carried) {
    while (output->error == 0) {
        const char* begin;
        const char* end;
        if (take_buffered_lines(input, &begin, &end)) {
            visit_lines(begin, end, [&](const char* text, const char* feed) {
                translate_line(line_before_feed(text, feed), true, output, face_count, out, state, carried);
                return output->error == 0;
            });
            continue;
        }
        mesh_line line;
        if (!read_mesh_line(input, &line)) break;
        translate_line(line, false, output, face_count, out, state, carried);
    }
}

mesh_counts translate_mesh(mesh_input* input, mesh_output* output, std::int64_t face_count, const console& out) {
    translation_state state;
    translate_mesh_lines(input, output, face_count, out, &state, carried_records{});
    return state.seen;
}

}  // namespace objmap
