#include "preview/part_reading.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "converter/parallel/mesh_parts.h"
#include "platform/threads.h"
#include "platform/worker_threads.h"

namespace objmap {

namespace {

struct job_run {
    const part_layout* layout = nullptr;
    const std::vector<std::size_t>* parts = nullptr;
    part_job job = nullptr;
    void* context = nullptr;
    std::atomic<std::size_t> next{0};
};

void run_jobs_on_worker(void* context) {
    auto* run = static_cast<job_run*>(context);
    const std::size_t capacity = run->layout->input_capacity;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    for (;;) {
        const std::size_t turn = run->next.fetch_add(1);
        if (turn >= run->parts->size()) return;
        run->job(run->context, (*run->parts)[turn], buffer.get(), capacity);
    }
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

void run_part_jobs(const part_layout& layout, const std::vector<std::size_t>& parts, part_job job, void* context) {
    if (parts.empty()) return;
    job_run run;
    run.layout = &layout;
    run.parts = &parts;
    run.job = job;
    run.context = context;
    const int workers =
        static_cast<int>(std::min<std::size_t>(parts.size(), static_cast<std::size_t>(layout.thread_count)));
    run_on_workers(workers, run_jobs_on_worker, &run, start_system_thread);
}

void open_layout_part(mesh_input* input, part_cursor* cursor, const part_layout& layout, char* buffer,
                      std::size_t capacity, std::size_t index) {
    open_part(input, cursor, layout.file, buffer, capacity, index, layout.part_size, index + 1 == layout.part_count);
}

bool restart_whole_input(const part_layout& layout, int* error) {
    if (layout.part_count > 1) return true;
    return layout.file.rewind(layout.file.context, error);
}

pass_result judge_part_reading(const mesh_input& input, bool at_line_start, bool same_counts) {
    pass_result result;
    if (input.error != 0) {
        result.outcome = pass_outcome::read_failed;
        result.error = input.error;
    } else if (!at_line_start || !same_counts) {
        result.outcome = pass_outcome::changed;
    }
    return result;
}

pass_result first_failure(const pass_result* results, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (results[i].outcome != pass_outcome::done) return results[i];
    }
    return pass_result();
}

}  // namespace objmap
