#pragma once
// Running one piece of work on several threads at once, with fewer when the
// system can't start them all.
#include "platform/threads.h"

namespace objmap {

// Starts *thread running work(context); false when it can't start one.
// start_system_thread, or a stand-in in the tests.
using thread_start = bool (*)(system_thread* thread, void (*work)(void*), void* context);

// Runs work(context) on count workers at once: the calling thread and up to
// count-1 threads started by start. A start that fails leaves the work to
// those already running, down to the calling thread alone. When first is
// given, the calling thread runs first(context) once the threads it started
// are running, before its share of the work. Returns when every worker has
// ended.
void run_on_workers(int count, void (*work)(void*), void* context, thread_start start,
                    void (*first)(void*) = nullptr);

}  // namespace objmap
