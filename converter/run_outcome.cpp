/*
 * Builds the failures a run can end with, each joining an exit status and a file name to either a
 * system error code or a fixed text, and reports one on the console.
 */
#include "converter/run_outcome.h"

#include "platform/error_text.h"

namespace objmap {

run_failure input_failure(int error) {
    return run_failure{status_input_failed, input_file_name, error, nullptr};
}

run_failure changed_input() {
    return run_failure{status_input_failed, input_file_name, 0, "changed while it was being converted"};
}

run_failure output_failure(int error) {
    return run_failure{status_output_failed, output_file_name, error, nullptr};
}

run_failure output_is_input() {
    return run_failure{status_output_failed, output_file_name, 0, "is the same file as map.obj"};
}

int report_failure(const console& out, const run_failure& failure) {
    // A fixed text wins over the code, which is 0 in those failures.
    report_file_error(out, failure.file_name,
                      failure.description != nullptr ? failure.description : describe_error(failure.error));
    return failure.status;
}

}  // namespace objmap
