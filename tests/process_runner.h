#pragma once
// Runs the built objmap in a directory of its own and captures what it shows.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace objmap_test {

// at_end: an empty pipe; closed: no standard input at all; one_line: a line
// feed, the pipe staying open; silent: a pipe that stays open and empty until
// the output ends with run_options::silent_until, then is closed.
enum class standard_input { at_end, closed, one_line, silent };

struct run_options {
    standard_input input = standard_input::at_end;
    bool output_closed = false;  // no standard output at all
    bool error_closed = false;   // no standard error at all
    bool error_on_output = false;  // standard error on standard output's pipe, as one terminal shows both
    long file_size_limit = -1;   // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored; -1 leaves it
    bool without_root = false;   // run as user and group 65534 when the tests run as root
    bool on_one_cpu = false;     // held to the first CPU it may use, as `taskset -c` holds it
    // When pause_action is set, the program is held inside its write of
    // pause_at_write_of bytes to standard output, the first that comes after
    // pause_after_output bytes (at most a few thousand), while the action runs.
    std::string silent_until;
    std::size_t pause_after_output = 0;
    std::size_t pause_at_write_of = 0;
    std::function<void(pid_t)> pause_action;
    std::string program;                 // what runs: empty for the program under test
    std::vector<std::string> arguments;  // after the program's name
    bool without_launcher = false;       // run program as it is, without OBJMAP_LAUNCHER
};

struct run_result {
    int status = -1;  // the exit status as the shell sees it, or -1 when killed by a signal
    std::string output;
    std::string error;
    bool was_waiting = false;  // silent input: the program still ran a moment after silent_until
};

// The program under test: OBJMAP_EXECUTABLE, or the one this build made.
std::string program_under_test();

// Runs the program under test (or options.program) in directory, with
// OBJMAP_LAUNCHER (such as "wine") before it when that is set.
run_result run_objmap(const std::string& directory, const run_options& options = {});

// A new empty directory under the system's temporary directory, removed with its content by remove_tree.
std::string make_temporary_directory();
void remove_tree(const std::string& path);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// The names in a directory, sorted.
std::vector<std::string> list_directory(const std::string& path);

}  // namespace objmap_test
