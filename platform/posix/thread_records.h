#pragma once
// The records of platform/threads.h on POSIX: the C++ library's.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace objmap {

struct system_thread {
    std::thread thread;
};

struct thread_lock {
    std::mutex mutex;
};

struct thread_condition {
    std::condition_variable condition;
};

}  // namespace objmap
