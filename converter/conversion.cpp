#include "converter/conversion.h"

#include "converter/system_files.h"
#include "converter/terrain_classification.h"
#include "formats/line_kind.h"
#include "formats/mesh_line_parser.h"

namespace objmap {

namespace {

// Writes a face line's records: one for up to three corners, else the fan
// (c1 c2 c3), (c1 c3 c4), ..., leaving the last triangle held.
// Returns the number of records written.
std::int64_t translate_face_line(const mesh_line& line, std::int64_t vertex_count, terrain_code code,
                                 held_face* face, mesh_output* output) {
    face_corners corners = start_face_corners(line, vertex_count);
    const int supplied = read_face_corners(&corners, face->index, 3);
    write_face_record(output, code, *face);
    if (supplied < 3) return 1;
    std::int64_t records = 1;
    index_text corner;
    while (read_face_corners(&corners, &corner, 1) == 1) {
        face->index[1] = face->index[2];
        face->index[2] = corner;
        write_face_record(output, code, *face);
        ++records;
    }
    return records;
}

}  // namespace

mesh_counts count_mesh_lines(mesh_input* input) {
    mesh_counts counts;
    mesh_line line;
    while (read_mesh_line(input, &line)) {
        const line_kind kind = classify_line_start(line);
        if (kind == line_kind::vertex) ++counts.vertex_lines;
        else if (kind == line_kind::face) counts.face_records += count_face_records(line);
    }
    return counts;
}

mesh_counts translate_mesh(mesh_input* input, mesh_output* output, std::int64_t face_count, const console& out) {
    mesh_counts seen;
    held_vertex vertex;
    held_face face;
    terrain_code code = initial_terrain_code;
    bool face_count_written = false;
    mesh_line line;
    while (output->error == 0 && read_mesh_line(input, &line)) {
        switch (classify_line(line)) {
            case line_kind::vertex:
                parse_vertex_line(line, &vertex);
                write_vertex_record(output, vertex);
                ++seen.vertex_lines;
                break;
            case line_kind::face:
                if (!face_count_written) {
                    write_count_line(output, face_count);
                    face_count_written = true;
                }
                seen.face_records += translate_face_line(line, seen.vertex_lines, code, &face, output);
                break;
            case line_kind::material:
                code = classify_material(line, out);
                break;
            case line_kind::other:
                break;
        }
    }
    return seen;
}

int convert_mesh(mesh_input* input, mesh_output* output, const console& out) {
    const mesh_counts counts = count_mesh_lines(input);
    if (input->error != 0) {
        report_file_error(out, "map.obj", describe_error(input->error));
        return status_input_failed;
    }
    show_counts(out, counts.vertex_lines, counts.face_records);
    if (!rewind_mesh_input(input)) {
        report_file_error(out, "map.obj", describe_error(input->error));
        return status_input_failed;
    }
    write_count_line(output, counts.vertex_lines);
    const mesh_counts seen = translate_mesh(input, output, counts.face_records, out);
    if (input->error != 0) {
        report_file_error(out, "map.obj", describe_error(input->error));
        return status_input_failed;
    }
    if (!flush_mesh_output(output)) {
        report_file_error(out, "map.txt", describe_error(output->error));
        return status_output_failed;
    }
    if (seen.vertex_lines != counts.vertex_lines || seen.face_records != counts.face_records) {
        report_file_error(out, "map.obj", "changed while it was being converted");
        return status_input_failed;
    }
    return status_success;
}

}  // namespace objmap
