#include "preview/mesh_preview.h"

#include <new>

#include "converter/run_outcome.h"
#include "platform/error_text.h"
#include "preview/depth_picture.h"
#include "preview/relief_shading.h"
#include "preview/vertex_gathering.h"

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
                 result.outcome == pass_outcome::changed ? "changed while it was being read" : nullptr);
    return false;
}

// Every pass after the first reads the input from its start again.
bool restarted(const part_layout& layout, mesh_preview* preview) {
    int error = 0;
    if (restart_whole_input(layout, &error)) return true;
    fail_reading(preview, error);
    return false;
}

}  // namespace

void make_mesh_preview(const byte_source& file, std::uint64_t input_size, int long_side, int up, int thread_count,
                       std::uint64_t part_size, mesh_preview* preview) {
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
    if (up < 0) {
        facing_sums facing;
        if (!restarted(layout, preview)) return;
        measure_facing(layout, preview->survey, vertices, &facing, &result);
        if (!passed(result, preview)) return;
        up = choose_up_axis(facing, vertices.bounds);
    }
    preview->view = choose_view(vertices.bounds, up, long_side);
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
    if (!restarted(layout, preview)) return;
    draw_faces(layout, preview->survey, vertices, preview->view, &picture, &preview->faults, &result);
    if (!passed(result, preview)) return;
    copy_picture_pixels(picture, background_colour, preview->pixels.data());
}

}  // namespace objmap
