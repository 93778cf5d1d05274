/*
 * Hands out numbered jobs to workers that share one counter, each drawing the next number until
 * none is left or its job returns false. The shared job_run lives on run_part_jobs's stack, so
 * run_on_workers must not return while a worker still uses it.
 */
#include "converter/parallel/part_jobs.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace objmap {

namespace {

struct job_run {
    std::size_t job_count = 0;
    std::size_t buffer_capacity = 0;
    part_job job = nullptr;
    void* context = nullptr;
    void (*first)(void*) = nullptr;
    std::atomic<std::size_t> next{0};
};

void run_jobs_on_worker(void* context) {
    auto* run = static_cast<job_run*>(context);
    std::unique_ptr<char[]> buffer(run->buffer_capacity > 0 ? new char[run->buffer_capacity] : nullptr);
    for (;;) {
        // The atomic add gives each number to one worker only. A worker whose job returns false
        // leaves alone; the others go on drawing.
        const std::size_t job = run->next.fetch_add(1);
        if (job >= run->job_count || !run->job(run->context, job, buffer.get(), run->buffer_capacity)) return;
    }
}

void run_first(void* context) {
    auto* run = static_cast<job_run*>(context);
    run->first(run->context);
}

}  // namespace

int count_job_workers(int thread_count, std::size_t job_count) {
    const std::size_t threads = thread_count > 1 ? static_cast<std::size_t>(thread_count) : 1;
    // With 8 threads, 3 jobs get 3 workers and 0 jobs get 1, which still lets first run.
    return static_cast<int>(std::clamp<std::size_t>(job_count, 1, threads));
}

void run_part_jobs(std::size_t job_count, const job_workers& workers, part_job job, void* context,
                   void (*first)(void*)) {
    if (job_count == 0 && first == nullptr) return;
    job_run run;
    run.job_count = job_count;
    run.buffer_capacity = workers.buffer_capacity;
    run.job = job;
    run.context = context;
    run.first = first;
    run_on_workers(count_job_workers(workers.thread_count, job_count), run_jobs_on_worker, &run, workers.start_thread, first != nullptr ? run_first : nullptr);
}

}  // namespace objmap
