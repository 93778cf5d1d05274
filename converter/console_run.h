#pragma once
// The frame of every program's run on the console: the console record on the
// standard streams, and the end of a run, the Enter prompt and its answer.
#include "converter/console.h"

namespace objmap {

// Texts on standard output and standard error, shown as the run goes.
console standard_console();

// Runs work(out, context), unless holding the console streams failed with
// hold_error (hold_console_streams' result), which is then reported; then
// shows the Enter prompt and waits for one line of standard input or its end.
// Returns work's status, or status_output_failed.
int run_then_prompt(const console& out, int hold_error, int (*work)(const console& out, void* context),
                    void* context);

}  // namespace objmap
