#pragma once
// The records of platform/threads.h on Windows: a thread's handle, an
// SRWLOCK and a CONDITION_VARIABLE. The latter two are one pointer each,
// zero when ready, and held as such, so no header needs windows.h.

namespace objmap {

struct system_thread {
    void* handle = nullptr;
    // What the thread runs, read by it once it has started.
    void (*work)(void*) = nullptr;
    void* context = nullptr;
};

struct thread_lock {
    void* state = nullptr;  // SRWLOCK_INIT
};

struct thread_condition {
    void* state = nullptr;  // CONDITION_VARIABLE_INIT
};

}  // namespace objmap
