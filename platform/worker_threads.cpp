#include "platform/worker_threads.h"

#include <cstddef>
#include <vector>

namespace objmap {

void run_on_workers(int count, void (*work)(void*), void* context, thread_start start, void (*first)(void*)) {
    // Started in place: a thread's record stays where it is until it is joined.
    std::vector<system_thread> threads(count > 1 ? static_cast<std::size_t>(count - 1) : 0);
    std::size_t started = 0;
    // A start that fails leaves the work to the workers already running.
    while (started < threads.size() && start(&threads[started], work, context)) ++started;
    if (first != nullptr) first(context);
    work(context);
    for (std::size_t i = 0; i < started; ++i) join_system_thread(&threads[i]);
}

}  // namespace objmap
