#include "platform/threads.h"

#include <system_error>

namespace objmap {

bool start_system_thread(system_thread* thread, void (*work)(void*), void* context) {
    try {
        thread->thread = std::thread(work, context);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void join_system_thread(system_thread* thread) {
    thread->thread.join();
}

void lock_thread_lock(thread_lock* lock) {
    lock->mutex.lock();
}

void unlock_thread_lock(thread_lock* lock) {
    lock->mutex.unlock();
}

void wait_thread_condition(thread_condition* condition, thread_lock* lock) {
    // The caller holds the mutex before and after: it is lent to the wait only.
    std::unique_lock<std::mutex> held(lock->mutex, std::adopt_lock);
    condition->condition.wait(held);
    held.release();
}

void wake_one_waiter(thread_condition* condition) {
    condition->condition.notify_one();
}

}  // namespace objmap
