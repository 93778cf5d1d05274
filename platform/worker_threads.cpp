#include "platform/worker_threads.h"

#include <cstddef>
#include <vector>

namespace objmap {

namespace {

// The work as the started threads run it: each says it runs before it starts
// on the work, so first can wait for them.
struct running_workers {
    void (*work)(void*) = nullptr;
    void* context = nullptr;
    thread_lock lock;
    thread_condition all_running;  // waited on by the calling thread only
    std::size_t running = 0;       // under the lock
};

void run_started_worker(void* record) {
    auto* workers = static_cast<running_workers*>(record);
    lock_thread_lock(&workers->lock);
    ++workers->running;
    unlock_thread_lock(&workers->lock);
    wake_one_waiter(&workers->all_running);
    workers->work(workers->context);
}

// Under Wine a thread's start is a few round trips to Wine's server, which
// serves one request at a time: first, when it opens map.txt, would hold every
// thread still starting for as long as the server takes to empty the old one.
void wait_until_running(running_workers* workers, std::size_t started) {
    lock_thread_lock(&workers->lock);
    while (workers->running < started) wait_thread_condition(&workers->all_running, &workers->lock);
    unlock_thread_lock(&workers->lock);
}

}  // namespace

void run_on_workers(int count, void (*work)(void*), void* context, thread_start start, void (*first)(void*)) {
    running_workers workers;
    workers.work = work;
    workers.context = context;
    // Started in place: a thread's record stays where it is until it is joined.
    std::vector<system_thread> threads(count > 1 ? static_cast<std::size_t>(count - 1) : 0);
    std::size_t started = 0;
    // A start that fails leaves the work to the workers already running.
    while (started < threads.size() && start(&threads[started], run_started_worker, &workers)) ++started;
    if (first != nullptr) {
        wait_until_running(&workers, started);
        first(context);
    }
    work(context);
    for (std::size_t i = 0; i < started; ++i) join_system_thread(&threads[i]);
}

}  // namespace objmap
