/*
 * Wraps a program's work in what surrounds it on the console: the standard streams are held first,
 * then the work or a report of the failed hold runs, and the Enter prompt ends both ways.
 */
#include "converter/run_shell.h"

#include "converter/run_outcome.h"
#include "platform/console_streams.h"

namespace objmap {

namespace {

void show_on_standard_output(void*, const char* text, std::size_t length) { write_standard_output(text, length); }
void show_on_standard_error(void*, const char* text, std::size_t length) { write_standard_error(text, length); }
void show_standard_output(void*) { flush_standard_output(); }

}  // namespace

console standard_console() {
    console out;
    out.write_output = show_on_standard_output;
    out.write_error = show_on_standard_error;
    out.show_output = show_standard_output;
    return out;
}

held_streams open_console_streams() {
    held_streams streams;
    // Kept, not reported here: run_and_wait reports it in place of running the work.
    streams.error = hold_console_streams();
    prepare_console();
    return streams;
}

int run_and_wait(const console& out, const held_streams& streams, int (*work)(const console& out, void* context),
                 void* context) {
    // Files opened now could take a console stream's number and get its texts.
    const int status = streams.error != 0 ? report_failure(out, console_failure(streams.error)) : work(out, context);
    // Reached after a failure too, and status is already fixed, so nothing typed changes it.
    show_enter_prompt(out);
    discard_input_line();
    return status;
}

}  // namespace objmap
