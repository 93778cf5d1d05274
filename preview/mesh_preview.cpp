#include "preview/mesh_preview.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "preview/depth_picture.h"
#include "preview/relief_shading.h"
#include "preview/screen_corners.h"
#include "preview/stray_vertices.h"
#include "preview/vertex_gathering.h"
#include "preview/vertex_normals.h"

namespace objmap {

namespace {

// The vertices, three floats each, don't fit in memory.
const run_failure too_many_vertices{status_input_failed, input_file_name, 0, "too many vertices to hold in memory"};

// The picture doesn't fit in memory.
const run_failure too_large_picture{status_output_failed, picture_file_name, 0, "too large a picture to hold in memory"};

// A pass failed: false, with its failure kept to report.
bool failed(const run_failure& failure, mesh_preview* preview) {
    if (failure.status == status_success) return false;
    preview->failure = failure;
    return true;
}

// Every pass after the first reads the input from its start again: an input
// in one part is read through the file's own reads, as the conversion's is.
bool restarted(const byte_source& file, mesh_preview* preview) {
    int error = 0;
    if (file.rewind(file.context, &error)) return true;
    preview->failure = input_failure(error);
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
                       const part_plan& plan, mesh_preview* preview, std::int64_t kept_limit,
                       std::int64_t large_limit) {
    count_mesh(file, input_size, plan, &preview->survey);
    if (preview->survey.error != 0) {
        preview->failure = input_failure(preview->survey.error);
        return;
    }
    gathered_vertices vertices;
    run_failure failure;
    if (!restarted(file, preview)) return;
    if (!gather_vertices(file, plan, &preview->survey, &vertices, &failure)) failure = too_many_vertices;
    if (failed(failure, preview)) return;
    preview->vertex_count = vertices.count;
    preview->short_vertex_lines = vertices.short_lines;
    preview->decimal_comma_line = vertices.decimal_comma_line;
    const vertex_frame frame = find_vertex_frame(vertices);
    face_source source;
    source.file = &file;
    source.plan = &plan;
    source.survey = &preview->survey;
    source.vertices = &vertices;
    source.frame = &frame;
    vertex_normals normals;
    if (!flat && !open_vertex_normals(&normals, vertices.count, preview->survey.triangles, frame.bulk,
                                       plan.thread_count)) {
        preview->failure = too_many_vertices;
        return;
    }
    // The view is chosen before the triangles are read, along the axis given
    // or else the bulk's thinnest, which is a terrain's up axis; when the
    // triangles choose another, they are read again along it.
    const bool chooses_up = up < 0;
    if (chooses_up) up = choose_up_axis(facing_sums(), frame.bulk);
    depth_picture picture;
    screen_corners corners;
    drawing_style style;
    kept_triangles kept;
    for (int round = 0;; ++round) {
        preview->view = choose_view(frame.bulk, up, long_side);
        if (!open_depth_picture(&picture, preview->view.width, preview->view.height, plan.thread_count)) {
            preview->failure = too_large_picture;
            return;
        }
        if (!project_vertices(vertices, frame, preview->view, plan.thread_count, &corners)) {
            preview->failure = too_many_vertices;
            return;
        }
        style.view = &preview->view;
        style.corners = corners.get();
        style.normals = nullptr;
        style.heights = span_heights(frame.bulk, up);
        facing_sums facing;
        face_pass pass;
        pass.facing = chooses_up || !flat ? &facing : nullptr;
        pass.normals = flat ? nullptr : &normals;
        pass.up = up;
        pass.large_limit = large_limit;
        kept.large_limit = large_limit;
        kept.limit = kept_limit != kept_by_picture
                         ? kept_limit
                         : std::min(std::int64_t{1} << 23,
                                    4 * static_cast<std::int64_t>(preview->view.width) * preview->view.height);
        pass.kept = flat ? nullptr : &kept;
        preview->faults = mesh_faults();
        std::vector<part_triangles> triangles;
        if (!restarted(file, preview)) return;
        take_faces(source, style, pass, &picture, &preview->faults, &triangles, &failure);
        if (failed(failure, preview)) return;
        // The second round's triangles face as the first's did.
        const int chosen = chooses_up && round == 0 ? choose_up_axis(facing, frame.bulk) : up;
        if (chosen == up) {
            settle_triangles(&preview->survey, triangles.data());
            break;
        }
        up = chosen;
        if (!flat) clear_vertex_normals(&normals, vertices.count);
    }
    if (!flat) {
        normalise_vertex_normals(&normals, vertices.count, preview->view, plan.thread_count);
        style.normals = &normals;
        if (kept.complete) {
            draw_kept_triangles(source, style, kept, plan.thread_count, &picture);
        } else {
            // Too many to keep: read again and drawn as read, with the same faults.
            face_pass drawing;
            drawing.large_limit = large_limit;
            mesh_faults faults;
            std::vector<part_triangles> triangles;
            if (!restarted(file, preview)) return;
            take_faces(source, style, drawing, &picture, &faults, &triangles, &failure);
            if (failed(failure, preview)) return;
        }
    }
    kept = kept_triangles();
    try {
        preview->pixels.resize(3 * static_cast<std::size_t>(preview->view.width) *
                               static_cast<std::size_t>(preview->view.height));
    } catch (const std::bad_alloc&) {
        preview->failure = too_large_picture;
        return;
    }
    copy_picture_pixels(picture, background_colour, preview->pixels.data());
}

}  // namespace objmap
