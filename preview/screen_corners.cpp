#include "preview/screen_corners.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "converter/parallel/part_jobs.h"
#include "preview/preview_options.h"

namespace objmap {

namespace {

static_assert(largest_long_side <= 32767, "a picture's side fits the corners' records");

// Vertices projected a job.
constexpr std::size_t vertices_a_job = std::size_t{1} << 16;

// ceil(place - 0.5) and floor(place - 0.5), held within [-1, 32767]: the
// first beyond the picture on either side stands for all of them, so the
// least and the most of three compare with the picture as theirs do. A
// conversion cuts towards 0: the floor from 0 on, the ceiling above -1.
void find_centres(double place, std::int16_t* first, std::int16_t* last) {
    const double centre = place - 0.5;
    if (!(centre > -1)) {
        *first = -1;
        *last = -1;
    } else if (centre >= 32767) {
        *first = 32767;
        *last = 32767;
    } else {
        const int cut = static_cast<int>(centre);
        *first = static_cast<std::int16_t>(cut < centre ? cut + 1 : cut);
        *last = static_cast<std::int16_t>(centre >= 0 || cut == centre ? cut : cut - 1);
    }
}

struct projecting_run {
    const gathered_vertices* vertices = nullptr;
    const vertex_frame* frame = nullptr;
    const picture_view* view = nullptr;
    screen_corner* corners = nullptr;
};

bool project_job(void* context, std::size_t job, char*, std::size_t) {
    const auto* run = static_cast<const projecting_run*>(context);
    const std::size_t count = static_cast<std::size_t>(run->vertices->count);
    const std::size_t end = std::min(count, (job + 1) * vertices_a_job);
    const float* coordinates = run->vertices->coordinates.get();
    for (std::size_t vertex = job * vertices_a_job; vertex < end; ++vertex) {
        const float* point = coordinates + 3 * vertex;
        screen_corner& corner = run->corners[vertex];
        const view_point projected = project_point(*run->view, point);
        find_centres(projected.x, &corner.left, &corner.right);
        find_centres(projected.y, &corner.top, &corner.bottom);
        if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2])) {
            corner.top = corner_infinite;
        } else if (run->frame->has_strays && is_stray(*run->frame, point)) {
            corner.top = corner_stray;
        }
    }
    return true;
}

}  // namespace

void free_corners::operator()(screen_corner* corners) const { std::free(corners); }

bool project_vertices(const gathered_vertices& vertices, const vertex_frame& frame, const picture_view& view,
                      int thread_count, screen_corners* corners) {
    const std::size_t count = static_cast<std::size_t>(vertices.count);
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(screen_corner)) return false;
    // Left untouched here: the pages are first touched by the workers that fill them.
    corners->reset(static_cast<screen_corner*>(std::malloc((count ? count : 1) * sizeof(screen_corner))));
    if (*corners == nullptr) return false;
    projecting_run run;
    run.vertices = &vertices;
    run.frame = &frame;
    run.view = &view;
    run.corners = corners->get();
    job_workers workers;  // the jobs read no file
    workers.thread_count = thread_count;
    run_part_jobs((count + vertices_a_job - 1) / vertices_a_job, workers, project_job, &run);
    return true;
}

}  // namespace objmap
