/*
 * Ties a program's run to the real console: forwards the console record's calls to the platform's
 * standard streams, answers command lines that need no work, and runs the work with the Enter
 * prompt after it. answer_command_line writes straight to the streams and shows no prompt, while
 * run_then_prompt writes through the record it is given.
 */
#include "converter/console_run.h"

#include "converter/run_outcome.h"
#include "platform/console_streams.h"
#include "platform/error_text.h"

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

int run_then_prompt(const console& out, int hold_error, int (*work)(const console& out, void* context),
                    void* context) {
    // Stays the result when work is skipped; otherwise work's own status replaces it. The prompt
    // comes in both cases.
    int status = status_output_failed;
    if (hold_error != 0) {
        // Files opened now could take a console stream's number and get its texts.
        report_file_error(out, null_device_name, describe_error(hold_error));
    } else {
        status = work(out, context);
    }
    show_enter_prompt(out);
    discard_input_line();
    return status;
}

bool answer_command_line(const command_line& line, const char* help_text, const char* version, int* status) {
    if (!line.read) {
        const std::string text = std::string(line.program) + ": " + line.error + "\n" + help_text;
        write_standard_error(text.data(), text.size());
        *status = status_bad_arguments;
        return true;
    }
    // Help wins when both are asked for; with neither, status is left untouched.
    if (!line.help && !line.version) return false;
    const std::string text = line.help ? std::string(help_text) : std::string(line.program) + " " + version + "\n";
    write_standard_output(text.data(), text.size());
    flush_standard_output();
    *status = status_success;
    return true;
}

}  // namespace objmap
