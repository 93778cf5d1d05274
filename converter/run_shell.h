#pragma once
// What both programs' runs share around their work: the console on the
// standard streams, a console stream that couldn't be held, and the Enter
// prompt at the end.
#include "converter/console.h"

namespace objmap {

// The console on standard output and standard error.
console standard_console();

// A console stream that couldn't be held on the null device: the system's error code.
struct held_streams {
    int error = 0;
};

// Holds the console streams and prepares the console; call first, before any file is opened.
held_streams open_console_streams();

// Runs work(out, context) unless the console streams couldn't be held (then
// reports that), shows the Enter prompt and waits for one line of standard
// input (or its end). Returns work's status, or -1 when it didn't run.
int run_and_wait(const console& out, const held_streams& streams, int (*work)(const console& out, void* context),
                 void* context);

}  // namespace objmap
