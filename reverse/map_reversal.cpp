/*
 * Turns map.txt records into OBJ text line by line and gathers what it notes on the way in a
 * map_reversal. translate_map_records is the central loop: it reads a record, hands it to
 * write_vertex or write_face, and files each face line under its terrain code. reverse_map runs it
 * once over a whole source; a caller that splits the source runs it per stretch, passing a
 * reversal_carry in and joining the results with append_reversal in file order.
 * make_material_library comes last, as it needs the codes gathered by then, and names them through
 * the same function as the mesh's "usemtl" lines, so the two agree.
 */
#include "reverse/map_reversal.h"

#include <algorithm>
#include <cstring>

#include "converter/run_outcome.h"
#include "converter/terrain_classification.h"
#include "converter/terrain_colours.h"
#include "formats/obj_mesh_writer.h"
#include "formats/terrain_mesh_reader.h"
#include "formats/terrain_mesh_writer.h"
#include "numbers/number_format.h"

namespace objmap {

namespace {

const char obj_comment[] = "# map.txt as an OBJ mesh: each material names the terrain code of its faces";
const char library_comment[] = "# the terrain codes of map.txt, each in the colour objmap-preview draws it in";

// The entry of code in the list, lowest code first, made when it is new.
std::size_t find_code_use(std::vector<code_use>* codes, terrain_code code) {
    // With codes 0 and 5 in the list, a search for 3 stops at 5, finds no match and inserts at
    // index 1. The insertion moves 5 to index 2, so an index kept from an earlier call may be out
    // of date afterwards.
    const auto place = std::lower_bound(codes->begin(), codes->end(), code,
                                        [](const code_use& use, terrain_code wanted) { return use.code < wanted; });
    if (place == codes->end() || place->code != code) {
        code_use use;
        use.code = code;
        const auto inserted = codes->insert(place, use);
        return static_cast<std::size_t>(inserted - codes->begin());
    }
    return static_cast<std::size_t>(place - codes->begin());
}

// The face line of a record, held the indices of the one before; false with
// the fault set when an index has no corner.
bool write_face(mesh_output* output, const map_input& input, const map_face& face, std::int64_t* held,
                map_reversal* reversal) {
    if (!write_obj_face_line(output, face, input.vertex_records, held)) {
        // Finds the first index at fault so that the message can name it. The result is read
        // without an end check: a refused line must mean that one of the three has no corner.
        const std::int64_t* index = std::find_if(face.index, face.index + 3, [&](std::int64_t i) {
            return !has_obj_corner(i, input.vertex_records);
        });
        char text[integer_text_capacity];
        reversal->fault = "line " + std::string(text, format_integer(input.line, text)) + ": the index " +
                          std::string(text, format_integer(*index, text)) + " is out of range: no face line gives it";
        return false;
    }
    // An index can have a corner and still lie outside the vertices: with a vertex_count of 4,
    // index 4 is noted here though its line is already written. The break notes a face once even
    // when two of its indices are outside.
    for (const std::int64_t index : face.index) {
        if (index < 0 || index >= input.vertex_count) {
            note_fault(&reversal->outside, input.line);
            break;
        }
    }
    // Replaced only after the line is written, which needed the previous record's indices.
    std::copy(face.index, face.index + 3, held);
    return true;
}

void write_vertex(mesh_output* output, std::int64_t line, map_vertex vertex, map_reversal* reversal) {
    for (int i = 0; i < 3; ++i) {
        // The vertex is a copy, so pointing its text at a literal leaves the caller's record
        // alone. The length must change with the text: 5 for "-1e39", 4 for "1e39". A value of the
        // other noted kind keeps its own text.
        if (vertex.kind[i] == map_value_infinite) {
            // "1.#J" reads as 1: a value past the float range reads as infinity.
            const bool negative = vertex.text[i][0] == '-';
            vertex.text[i] = negative ? "-1e39" : "1e39";
            vertex.length[i] = negative ? 5 : 4;
            note_fault(&reversal->infinite, line);
        } else if (vertex.kind[i] == map_value_not_given) {
            note_fault(&reversal->not_given, line);
        }
    }
    write_obj_vertex_line(output, vertex.text, vertex.length);
}

// Appending reports no error, so the sink's error argument goes unused.
bool write_to_string(void* context, const char* data, std::size_t size, int*) {
    static_cast<std::string*>(context)->append(data, size);
    return true;
}

}  // namespace

std::string name_code_material(terrain_code code) {
    // A code 57 without a keyword would become "code_57".
    const char* keyword = keyword_of_code(code);
    if (keyword != nullptr) return keyword;
    char text[integer_text_capacity];
    return "code_" + std::string(text, format_integer(code, text));
}

void translate_map_records(map_input* input, mesh_output* output, reversal_carry* carry, map_reversal* reversal) {
    map_vertex vertex;
    map_face face;
    std::size_t current = 0;  // the entry of carry->code once a face line met it
    bool current_known = false;
    map_record_kind kind = map_end;
    // The output's error is tested first, so after a failed write no further record is read.
    while (output->error == 0 && (kind = read_map_record(input, &vertex, &face)) != map_end) {
        if (kind == map_failed) break;
        if (kind == map_vertex_record) {
            write_vertex(output, input->line, vertex, reversal);
            continue;
        }
        // any_face matters for a first face of code 0, which would otherwise equal the carry's
        // initial code and get no "usemtl" line. Codes 0, 0, 5, 0 give that line before the first,
        // third and fourth faces.
        if (!carry->any_face || carry->code != face.code) {
            const std::string name = name_code_material(face.code);
            write_obj_material_line(output, name.data(), name.size());
            carry->any_face = true;
            carry->code = face.code;
            current_known = false;
        }
        // Kept apart from the carry: a stretch may begin with the code the one before ended on,
        // which needs no "usemtl" line but still needs an entry in this reversal's own list.
        // Looking it up again at each change of code also keeps the index right after insertions.
        if (!current_known) current = find_code_use(&reversal->codes, face.code);
        current_known = true;
        note_fault(&reversal->codes[current].faces, input->line);
        if (!write_face(output, *input, face, carry->held, reversal)) break;
    }
    // Set before the outcome is decided, so a failed run also reports how far it read.
    reversal->vertex_records = input->vertex_records;
    reversal->face_records = input->face_records;
    // A write error takes precedence over a fault in the input. On an input failure the return
    // comes before the flush, so lines still in the buffer don't reach the sink.
    if (output->error == 0 && (kind == map_failed || !reversal->fault.empty())) {
        reversal->status = status_input_failed;
        reversal->error = input->error;
        if (reversal->fault.empty()) reversal->fault = input->fault;
        return;
    }
    if (!flush_mesh_output(output)) {
        reversal->status = status_output_failed;
        reversal->error = output->error;
        return;
    }
    reversal->status = status_success;
}

void write_obj_start(mesh_output* output, const char* library) {
    // The size less one leaves out the terminating zero.
    write_obj_text_line(output, obj_comment, sizeof obj_comment - 1);
    const std::string library_line = std::string("mtllib ") + library;
    write_obj_text_line(output, library_line.data(), library_line.size());
}

void reverse_map(byte_source source, byte_sink obj, const char* library, const reversal_buffers& buffers,
                 map_reversal* reversal) {
    *reversal = map_reversal{};
    map_input input;
    open_map_input(&input, source, buffers.input, buffers.input_capacity);
    mesh_output output;
    open_mesh_output(&output, obj, buffers.output, buffers.output_capacity);
    write_obj_start(&output, library);
    reversal_carry carry;
    translate_map_records(&input, &output, &carry, reversal);
}

void append_reversal(map_reversal* total, const map_reversal& later) {
    for (const code_use& use : later.codes) {
        // A code new to total gets its entry here, so a code met in several stretches ends up with
        // one entry.
        const std::size_t entry = find_code_use(&total->codes, use.code);
        append_faults(&total->codes[entry].faces, use.faces);
    }
    append_faults(&total->outside, later.outside);
    append_faults(&total->infinite, later.infinite);
    append_faults(&total->not_given, later.not_given);
    // Taken, not added, because a later stretch counts on from the position it was opened at: 100
    // records after one stretch and 250 after the next make 250.
    total->vertex_records = later.vertex_records;
    total->face_records = later.face_records;
    total->status = later.status;
    total->error = later.error;
    total->fault = later.fault;
}

std::string make_material_library(const map_reversal& reversal) {
    std::string text;
    char buffer[2 * longest_obj_line];
    mesh_output output;
    open_mesh_output(&output, byte_sink{&text, write_to_string}, buffer, sizeof buffer);
    write_obj_text_line(&output, library_comment, sizeof library_comment - 1);
    // The list is sorted by code, so the library's order doesn't depend on which code map.txt uses
    // first.
    for (const code_use& use : reversal.codes) {
        const std::string name = name_code_material(use.code);
        const rgb_colour colour =
            keyword_of_code(use.code) != nullptr ? terrain_colour(use.code) : unknown_material_colour;
        write_mtl_material(&output, name.data(), name.size(), colour.red, colour.green, colour.blue);
    }
    (void)flush_mesh_output(&output);  // into memory: it can't fail
    return text;
}

}  // namespace objmap
