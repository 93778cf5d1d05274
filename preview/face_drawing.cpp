#include "preview/face_drawing.h"

#include <cmath>
#include <initializer_list>

#include "converter/parallel/mesh_parts.h"
#include "converter/terrain_classification.h"
#include "formats/line_kind.h"
#include "formats/mesh_line_parser.h"
#include "preview/relief_shading.h"

namespace objmap {

namespace {

// A face line of fewer than three corners that takes the rest from the face
// lines before its part: drawn once those are known.
struct waiting_face {
    std::int64_t line = 0;
    std::int64_t index[3] = {};
    int fields_held = 0;  // index[i] for i below this is the line's own
    terrain_code code = 0;
    bool unknown = false;
};

struct part_faces {
    std::vector<waiting_face> waiting;
    mesh_faults waiting_faults;  // those of the waiting faces, noted when they are drawn
    mesh_faults faults;
    facing_sums waiting_facing;  // how the waiting faces face
    facing_sums facing;          // how the other faces face
    std::int64_t held[3] = {-1, -1, -1};  // the indices it leaves held
    int fields_held = 0;                  // held[i] for i at or past this are those before it
    pass_result result;
};

struct drawing_run {
    const part_layout* layout = nullptr;
    const mesh_survey* survey = nullptr;
    const gathered_vertices* vertices = nullptr;
    const picture_view* view = nullptr;
    depth_picture* picture = nullptr;  // nullptr while only measuring how the triangles face
    std::vector<part_faces> parts;
};

// Twice the area of a triangle seen along each axis, with the sign of the side it faces.
void find_normal(const float* const* corner, double* normal) {
    double side[2][3];
    for (int axis = 0; axis < 3; ++axis) {
        side[0][axis] = static_cast<double>(corner[1][axis]) - corner[0][axis];
        side[1][axis] = static_cast<double>(corner[2][axis]) - corner[0][axis];
    }
    normal[0] = side[0][1] * side[1][2] - side[0][2] * side[1][1];
    normal[1] = side[0][2] * side[1][0] - side[0][0] * side[1][2];
    normal[2] = side[0][0] * side[1][1] - side[0][1] * side[1][0];
}

// The colour of a triangle: its material's, shaded by its slope.
std::uint32_t triangle_colour(const picture_view& view, const double* normal, terrain_code code, bool unknown) {
    double turned[3];
    turn_to_view(view, normal, turned);
    const rgb_colour colour = unknown ? unknown_material_colour : terrain_colour(code);
    if (turned[2] == 0) return shade_colour(colour, darkest_shade);  // seen edge on: it draws nothing anyway
    return shade_colour(colour, shade_of_normal(turned));
}

// Notes the triangle's faults, or draws it (or adds how it faces to facing).
void take_triangle(const drawing_run& run, const std::int64_t* index, terrain_code code, bool unknown,
                   std::int64_t line, mesh_faults* faults, facing_sums* facing) {
    const std::int64_t count = run.vertices->count;
    bool outside = false;
    for (int i = 0; i < 3; ++i) outside = outside || index[i] < 0 || index[i] >= count;
    const bool degenerate = index[0] == index[1] || index[1] == index[2] || index[0] == index[2];
    if (outside) note_fault(&faults->kind[fault_outside], line);
    if (degenerate) note_fault(&faults->kind[fault_degenerate], line);
    if (outside || degenerate) return;
    const float* corner[3];
    view_point points[3];
    for (int i = 0; i < 3; ++i) {
        corner[i] = run.vertices->coordinates.get() + 3 * index[i];
        for (int axis = 0; axis < 3; ++axis) {
            if (!std::isfinite(corner[i][axis])) {
                note_fault(&faults->kind[fault_infinite], line);
                return;
            }
        }
    }
    double normal[3];
    find_normal(corner, normal);
    if (run.picture == nullptr) {
        for (int axis = 0; axis < 3; ++axis) facing->net[axis] += normal[axis];
        facing->total += std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        return;
    }
    for (int i = 0; i < 3; ++i) points[i] = project_point(*run.view, corner[i]);
    draw_triangle(run.picture, points, triangle_colour(*run.view, normal, code, unknown));
}

void draw_part(void* context, std::size_t index, char* buffer, std::size_t capacity) {
    auto* run = static_cast<drawing_run*>(context);
    const part_survey& counted = run->survey->parts[index];
    part_faces& own = run->parts[index];
    mesh_input input;
    part_cursor cursor;
    open_layout_part(&input, &cursor, *run->layout, buffer, capacity, index);
    const bool at_line_start = mesh_input_position(input) == counted.first_line_position;
    terrain_code code = counted.code_before;
    bool unknown = counted.unknown_before;
    // The whole input starts with every index held, at -1.
    own.fields_held = index == 0 ? 3 : 0;
    std::int64_t vertices_seen = counted.vertex_lines_before;
    std::int64_t line_number = counted.lines_before;
    std::int64_t triangles = 0;
    mesh_line line;
    while (at_line_start && read_mesh_line(&input, &line)) {
        ++line_number;
        switch (classify_line(line)) {
            case line_kind::vertex:
                ++vertices_seen;
                break;
            case line_kind::material: {
                const terrain_code found = find_terrain_code(line);
                unknown = found == no_terrain_keyword;
                code = unknown ? unknown_material_code : found;
                break;
            }
            case line_kind::face: {
                face_corners corners = start_face_corners(line, vertices_seen);
                const int supplied = read_face_corner_values(&corners, own.held, 3);
                if (supplied > own.fields_held) own.fields_held = supplied;
                ++triangles;
                if (own.fields_held < 3) {
                    waiting_face face;
                    face.line = line_number;
                    for (int i = 0; i < 3; ++i) face.index[i] = own.held[i];
                    face.fields_held = own.fields_held;
                    face.code = code;
                    face.unknown = unknown;
                    own.waiting.push_back(face);
                    break;
                }
                take_triangle(*run, own.held, code, unknown, line_number, &own.faults, &own.facing);
                if (supplied < 3) break;
                std::int64_t corner;
                while (read_face_corner_value(&corners, &corner)) {
                    advance_face_fan(own.held, corner);
                    ++triangles;
                    take_triangle(*run, own.held, code, unknown, line_number, &own.faults, &own.facing);
                }
                break;
            }
            case line_kind::other:
                break;
        }
    }
    own.result = judge_part_reading(input, at_line_start,
                                    line_number - counted.lines_before == counted.lines &&
                                        vertices_seen - counted.vertex_lines_before == counted.vertex_lines &&
                                        triangles == counted.triangles);
}

// In file order: the waiting faces of each part take the indices held before
// it, and each part's held indices become those after it.
void draw_waiting_faces(drawing_run* run) {
    std::int64_t before[3] = {-1, -1, -1};
    for (std::size_t index = 0; index < run->survey->parts_in_input; ++index) {
        part_faces& own = run->parts[index];
        if (run->survey->parts[index].triangles == 0) continue;
        for (waiting_face& face : own.waiting) {
            for (int i = face.fields_held; i < 3; ++i) face.index[i] = before[i];
            take_triangle(*run, face.index, face.code, face.unknown, face.line, &own.waiting_faults, &own.waiting_facing);
        }
        for (int i = 0; i < 3; ++i) {
            if (i >= own.fields_held) own.held[i] = before[i];
            before[i] = own.held[i];
        }
    }
}

}  // namespace

void note_fault(fault_list* faults, std::int64_t line) {
    ++faults->count;
    if (faults->lines_kept > 0 && faults->lines[faults->lines_kept - 1] == line) return;
    if (faults->lines_kept < fault_lines_kept) faults->lines[faults->lines_kept++] = line;
}

void append_faults(fault_list* faults, const fault_list& later) {
    const std::int64_t count = faults->count + later.count;
    for (int i = 0; i < later.lines_kept; ++i) note_fault(faults, later.lines[i]);
    faults->count = count;
}

// The third pass over the parts that hold faces; false when a part read otherwise than in the first.
bool run_face_pass(drawing_run* run, pass_result* result) {
    const mesh_survey& survey = *run->survey;
    run->parts.resize(survey.parts_in_input);
    std::vector<std::size_t> with_faces;
    for (std::size_t index = 0; index < survey.parts_in_input; ++index) {
        if (survey.parts[index].triangles > 0) with_faces.push_back(index);
    }
    run_part_jobs(*run->layout, with_faces, draw_part, run);
    std::vector<pass_result> results;
    for (const part_faces& part : run->parts) results.push_back(part.result);
    *result = first_failure(results.data(), results.size());
    if (result->outcome != pass_outcome::done) return false;
    draw_waiting_faces(run);
    return true;
}

void measure_facing(const part_layout& layout, const mesh_survey& survey, const gathered_vertices& vertices,
                    facing_sums* facing, pass_result* result) {
    drawing_run run;
    run.layout = &layout;
    run.survey = &survey;
    run.vertices = &vertices;
    *facing = facing_sums();
    if (!run_face_pass(&run, result)) return;
    // Summed in file order, so that any number of workers gives the same sums.
    for (const part_faces& part : run.parts) {
        for (const facing_sums* sums : {&part.waiting_facing, &part.facing}) {
            for (int axis = 0; axis < 3; ++axis) facing->net[axis] += sums->net[axis];
            facing->total += sums->total;
        }
    }
}

void draw_faces(const part_layout& layout, const mesh_survey& survey, const gathered_vertices& vertices,
                const picture_view& view, depth_picture* picture, mesh_faults* faults, pass_result* result) {
    drawing_run run;
    run.layout = &layout;
    run.survey = &survey;
    run.vertices = &vertices;
    run.view = &view;
    run.picture = picture;
    if (!run_face_pass(&run, result)) return;
    for (const part_faces& part : run.parts) {
        for (int kind = 0; kind < fault_kind_count; ++kind) {
            append_faults(&faults->kind[kind], part.waiting_faults.kind[kind]);
            append_faults(&faults->kind[kind], part.faults.kind[kind]);
        }
    }
}

}  // namespace objmap
