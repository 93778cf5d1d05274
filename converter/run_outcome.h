#pragma once
// What a run ends with: its files' names, its exit statuses, and its failures
// as they are reported.
#include "converter/console.h"

namespace objmap {

// The run's files, in the current directory.
constexpr char input_file_name[] = "map.obj";
constexpr char output_file_name[] = "map.txt";

// Exit statuses of a run.
constexpr int status_success = 0;
constexpr int status_output_failed = -1;  // map.txt couldn't be created or written
constexpr int status_input_failed = -2;   // map.obj couldn't be opened or read, or changed

// A failure as it is reported: status_success for none. A system error is
// kept as its code and described when reported: on some systems (Windows'
// C runtime) the text lives in the thread that asked for it, and a part's
// failure may be met on a thread that has ended by then.
struct run_failure {
    int status = status_success;
    const char* file_name = nullptr;
    int error = 0;                      // the system's error code, or
    const char* description = nullptr;  // the text of a failure of the run's own
};

// map.obj couldn't be opened, read or rewound: the system's error code.
run_failure input_failure(int error);

// map.obj no longer holds what the counting pass found.
run_failure changed_input();

// map.txt couldn't be created, written or closed: the system's error code.
run_failure output_failure(int error);

// map.txt leads to map.obj: creating it would empty map.obj.
run_failure output_is_input();

// Reports the failure on the console's error stream and returns its status.
int report_failure(const console& out, const run_failure& failure);

}  // namespace objmap
