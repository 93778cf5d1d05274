/*
 * Carries the portable thread, lock and condition calls over to Win32, viewing the pointer in each
 * lock or condition record in place as the system's own object. A started thread is handed its
 * record's address and takes its work from there; joining it closes the handle that the start
 * stored.
 */
#include "platform/threads.h"

#include <cstdint>
#include <process.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace objmap {

namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*),
              "an SRWLOCK and a CONDITION_VARIABLE are one pointer each");

PSRWLOCK system_lock(thread_lock* lock) {
    return reinterpret_cast<PSRWLOCK>(&lock->state);
}

PCONDITION_VARIABLE system_condition(thread_condition* condition) {
    return reinterpret_cast<PCONDITION_VARIABLE>(&condition->state);
}

unsigned __stdcall run_thread(void* record) {
    const system_thread* thread = static_cast<const system_thread*>(record);
    thread->work(thread->context);
    return 0;
}

}  // namespace

bool start_system_thread(system_thread* thread, void (*work)(void*), void* context) {
    // Both are set before the start, since the new thread may read them before _beginthreadex
    // returns.
    thread->work = work;
    thread->context = context;
    // The C runtime's own start, so the thread's errno and the like are set up for it.
    const std::uintptr_t handle = _beginthreadex(nullptr, 0, run_thread, thread, 0, nullptr);
    if (handle == 0) return false;
    thread->handle = reinterpret_cast<void*>(handle);
    return true;
}

void join_system_thread(system_thread* thread) {
    WaitForSingleObject(thread->handle, INFINITE);
    // A handle from _beginthreadex stays open after its thread ends, so it has to be closed here.
    CloseHandle(thread->handle);
    thread->handle = nullptr;
}

void lock_thread_lock(thread_lock* lock) {
    AcquireSRWLockExclusive(system_lock(lock));
}

void unlock_thread_lock(thread_lock* lock) {
    ReleaseSRWLockExclusive(system_lock(lock));
}

void wait_thread_condition(thread_condition* condition, thread_lock* lock) {
    // Flags of 0 take the lock back in exclusive mode, the mode unlock_thread_lock releases.
    SleepConditionVariableSRW(system_condition(condition), system_lock(lock), INFINITE, 0);
}

void wake_one_waiter(thread_condition* condition) {
    WakeConditionVariable(system_condition(condition));
}

}  // namespace objmap
