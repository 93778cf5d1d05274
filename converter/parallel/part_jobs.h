#pragma once
// The worker loop of both programs' passes over map.obj in parts: each worker
// has a read buffer of its own and takes the next job in turn, so jobs of
// different parts may run at once.
#include <cstddef>

#include "platform/worker_threads.h"

namespace objmap {

// One job, reading through buffer (capacity bytes); false when the worker
// that took it should take no more.
using part_job = bool (*)(void* context, std::size_t job, char* buffer, std::size_t capacity);

// How the jobs are run: on up to thread_count workers, never more than there
// are jobs, each with a read buffer of buffer_capacity bytes (none for jobs
// that read no file).
struct job_workers {
    int thread_count = 1;
    std::size_t buffer_capacity = 0;
    thread_start start_thread = start_system_thread;
};

// How many workers job_count jobs get from thread_count threads: never more
// than there are jobs (one more would only wait), at least one.
int count_job_workers(int thread_count, std::size_t job_count);

// Runs job for jobs 0 to job_count-1 and returns once all are done (or
// dropped by workers that stopped). When first is given, the calling thread
// runs first(context) once the other workers have started, before its jobs.
void run_part_jobs(std::size_t job_count, const job_workers& workers, part_job job, void* context,
                   void (*first)(void*) = nullptr);

}  // namespace objmap
