/*
 * Splits an input into parts and runs a caller's job over chosen ones on the converter's worker
 * loop. The layout carries the sizes and counts that both the loop and the opening of a part rely
 * on. A job returns nothing, so its failures have to travel through its context, and first_failure
 * picks the earliest from an array of verdicts.
 */
#include "preview/part_reading.h"

#include "converter/parallel/part_jobs.h"

namespace objmap {

namespace {

struct layout_run {
    const std::vector<std::size_t>* parts = nullptr;
    layout_job job = nullptr;
    void* context = nullptr;
};

bool run_layout_job(void* context, std::size_t turn, char* buffer, std::size_t capacity) {
    auto* run = static_cast<layout_run*>(context);
    // The loop counts turns, not parts: with parts {4, 7}, turn 1 runs part 7.
    run->job(run->context, (*run->parts)[turn], buffer, capacity);
    return true;
}

}  // namespace

part_layout lay_out_parts(const byte_source& file, std::uint64_t input_size, int thread_count,
                          std::uint64_t part_size) {
    part_layout layout;
    layout.file = file;
    layout.part_size = part_size;
    layout.part_count = count_parts(input_size, layout.part_size);
    layout.thread_count = thread_count > 1 ? thread_count : 1;
    return layout;
}

void run_layout_jobs(const part_layout& layout, const std::vector<std::size_t>& parts, layout_job job,
                     void* context) {
    // Lives on this stack frame, which is enough because run_part_jobs returns only after the last
    // job.
    layout_run run;
    run.parts = &parts;
    run.job = job;
    run.context = context;
    job_workers workers;
    workers.thread_count = layout.thread_count;
    workers.buffer_capacity = layout.input_capacity;
    run_part_jobs(parts.size(), workers, run_layout_job, &run);
}

void open_layout_part(mesh_input* input, part_cursor* cursor, const part_layout& layout, char* buffer,
                      std::size_t capacity, std::size_t index) {
    // The last argument marks the final part: index 2 of 3.
    open_part(input, cursor, layout.file, buffer, capacity, index, layout.part_size, index + 1 == layout.part_count);
}

bool restart_whole_input(const part_layout& layout, int* error) {
    // Several parts use positioned reads, so there is no shared position to reset.
    if (layout.part_count > 1) return true;
    return layout.file.rewind(layout.file.context, error);
}

run_failure first_failure(const part_verdict* verdicts, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const run_failure failure = verdict_failure(verdicts[i]);
        if (failure.status != status_success) return failure;
    }
    return run_failure();
}

}  // namespace objmap
