#include "platform/worker_threads.h"

#include <system_error>
#include <vector>

namespace objmap {

bool start_system_thread(std::thread* thread, void (*work)(void*), void* context) {
    try {
        *thread = std::thread(work, context);
        return true;
    } catch (const std::system_error&) {
        return false;  // the workers already running take the work
    }
}

void run_on_workers(int count, void (*work)(void*), void* context, thread_start start, void (*first)(void*)) {
    std::vector<std::thread> threads;
    threads.reserve(count > 1 ? static_cast<std::size_t>(count - 1) : 0);
    for (int i = 1; i < count; ++i) {
        std::thread thread;
        if (!start(&thread, work, context)) break;
        threads.push_back(std::move(thread));
    }
    if (first != nullptr) first(context);
    work(context);
    for (std::thread& thread : threads) thread.join();
}

}  // namespace objmap
