#pragma once
// Threads, a lock and a condition to wait on, the system's own on each
// system: on POSIX std::thread, std::mutex and std::condition_variable, on
// Windows its threads, SRWLOCK and CONDITION_VARIABLE (under Wine these wait
// without a round trip to its server). The records are the system's
// (thread_records.h of platform/posix or platform/windows, picked by the
// build); a record starts out ready: a lock unlocked, a condition with no waiter.
#include "thread_records.h"

namespace objmap {

// Starts *thread running work(context); false when the system can't start
// one. *thread stays where it is until it is joined.
bool start_system_thread(system_thread* thread, void (*work)(void*), void* context);

// Waits until a started thread has ended.
void join_system_thread(system_thread* thread);

// Holds the lock, waiting while another thread holds it.
void lock_thread_lock(thread_lock* lock);

// Lets go of a lock this thread holds.
void unlock_thread_lock(thread_lock* lock);

// With lock held: lets go of it, waits until woken (or, rarely, for no
// reason: test what is awaited in a loop), and holds it again.
void wait_thread_condition(thread_condition* condition, thread_lock* lock);

// Wakes one of the threads that wait on the condition, if any.
void wake_one_waiter(thread_condition* condition);

}  // namespace objmap
