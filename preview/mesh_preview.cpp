#include "preview/mesh_preview.h"

#include <new>

#include "converter/run_outcome.h"
#include "platform/error_text.h"
#include "preview/depth_picture.h"
#include "preview/relief_shading.h"
#include "preview/stray_vertices.h"
#include "preview/vertex_gathering.h"
#include "preview/vertex_normals.h"

namespace objmap {

namespace {

void fail_reading(mesh_preview* preview, int error, const char* description = nullptr) {
    preview->status = status_input_failed;
    preview->file_name = input_file_name;
    preview->description = description != nullptr ? description : describe_error(error);
}

// A pass that read parts again and found them otherwise.
bool passed(const pass_result& result, mesh_preview* preview) {
    if (result.outcome == pass_outcome::done) return true;
    fail_reading(preview, result.error,
                 result.outcome == pass_outcome::changed ? changed_input().description : nullptr);
    return false;
}

// Every pass after the first reads the input from its start again.
bool restarted(const part_layout& layout, mesh_preview* preview) {
    int error = 0;
    if (restart_whole_input(layout, &error)) return true;
    fail_reading(preview, error);
    return false;
}

// How high each height lies in the bulk: flat ground keeps its colour halfway up.
height_span span_heights(const vertex_bounds& bulk, int up) {
    height_span heights;
    const double extent = bounds_extent(bulk, up);
    if (extent > 0) {
        heights.low = bulk.low[up];
        heights.scale = 1 / extent;
    } else {
        heights.low = bulk.low[up] <= bulk.high[up] ? bulk.low[up] - 0.5 : -0.5;
        heights.scale = 1;
    }
    return heights;
}

}  // namespace

void make_mesh_preview(const byte_source& file, std::uint64_t input_size, int long_side, int up, bool flat,
                       int thread_count, std::uint64_t part_size, mesh_preview* preview) {
    const part_layout layout = lay_out_parts(file, input_size, thread_count, part_size);
    survey_mesh(layout, &preview->survey);
    if (preview->survey.error != 0) return fail_reading(preview, preview->survey.error);
    gathered_vertices vertices;
    pass_result result;
    if (!restarted(layout, preview)) return;
    if (!gather_vertices(layout, preview->survey, &vertices, &result)) {
        return fail_reading(preview, 0, "too many vertices to hold in memory");
    }
    if (!passed(result, preview)) return;
    preview->vertex_count = vertices.count;
    preview->short_vertex_lines = vertices.short_lines;
    preview->decimal_comma_line = vertices.decimal_comma_line;
    const vertex_frame frame = find_vertex_frame(vertices);
    face_source source;
    source.layout = &layout;
    source.survey = &preview->survey;
    source.vertices = &vertices;
    source.frame = &frame;
    vertex_normals normals;
    if (!flat && !open_vertex_normals(&normals, vertices.count, frame.bulk)) {
        return fail_reading(preview, 0, "too many vertices to hold in memory");
    }
    if (up < 0 || !flat) {
        // The normals are turned up along the axis given, or else along the
        // bulk's thinnest, which is a terrain's up axis; when the triangles
        // choose another, they are summed again along it.
        const int turned_up = up >= 0 ? up : choose_up_axis(facing_sums(), frame.bulk);
        facing_sums facing;
        if (!restarted(layout, preview)) return;
        measure_faces(source, turned_up, &facing, flat ? nullptr : &normals, &result);
        if (!passed(result, preview)) return;
        if (up < 0) up = choose_up_axis(facing, frame.bulk);
        if (up != turned_up && !flat) {
            clear_vertex_normals(&normals, vertices.count);
            if (!restarted(layout, preview)) return;
            measure_faces(source, up, &facing, &normals, &result);
            if (!passed(result, preview)) return;
        }
    }
    preview->view = choose_view(frame.bulk, up, long_side);
    depth_picture picture;
    const std::size_t pixel_count =
        static_cast<std::size_t>(preview->view.width) * static_cast<std::size_t>(preview->view.height);
    bool room = open_depth_picture(&picture, preview->view.width, preview->view.height);
    if (room) {
        try {
            preview->pixels.resize(3 * pixel_count);
        } catch (const std::bad_alloc&) {
            room = false;
        }
    }
    if (!room) {
        preview->status = status_output_failed;
        preview->file_name = picture_file_name;
        preview->description = "too large a picture to hold in memory";
        return;
    }
    drawing_style style;
    style.view = &preview->view;
    style.normals = flat ? nullptr : &normals;
    style.heights = span_heights(frame.bulk, up);
    if (!restarted(layout, preview)) return;
    draw_faces(source, style, &picture, &preview->faults, &result);
    if (!passed(result, preview)) return;
    copy_picture_pixels(picture, background_colour, preview->pixels.data());
}

}  // namespace objmap
