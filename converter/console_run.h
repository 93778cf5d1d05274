#pragma once
// The frame of every program's run on the console: the console record on the
// standard streams, and the end of a run, the Enter prompt and its answer.
#include <string>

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

// What a program's command line asked, as its options reader found it.
struct command_line {
    const char* program = nullptr;  // the program's name, as "objmap-preview"
    bool read = true;               // false: error says why
    std::string error;
    bool help = false;
    bool version = false;
};

// Answers a command line that ends the run before any work: a bad one with
// the reason and help_text on standard error (status_bad_arguments), --help
// with help_text and --version with the program's name and version on
// standard output (status_success). Returns true and the status then; false
// when the run goes on.
bool answer_command_line(const command_line& line, const char* help_text, const char* version, int* status);

}  // namespace objmap
