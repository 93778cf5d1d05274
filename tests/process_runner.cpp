#include "tests/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace objmap_test {

namespace {

// In the child before exec: the first CPU of its mask only (async-signal-safe calls only).
void hold_to_one_cpu() {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) != 0) _exit(127);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &usable)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(127);
}

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream words(text);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// Reads both pipes to their ends without letting either fill up.
// Calls on_output after each piece of standard output.
void drain(int output_pipe, int error_pipe, std::string* output, std::string* error,
           const std::function<void()>& on_output) {
    pollfd fds[2] = {{output_pipe, POLLIN, 0}, {error_pipe, POLLIN, 0}};
    std::string* into[2] = {output, error};
    int open_pipes = 2;
    while (open_pipes > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char chunk[4096];
            const ssize_t count = read(fds[i].fd, chunk, sizeof chunk);
            if (count > 0) {
                into[i]->append(chunk, static_cast<std::size_t>(count));
                if (i == 0) on_output();
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
}

// Fills the pipe so that exactly `room` bytes still fit, in the last page,
// where a small write merges. Returns how much went in.
std::size_t fill_pipe(int pipe_end, std::size_t room) {
    const int flags = fcntl(pipe_end, F_GETFL);
    fcntl(pipe_end, F_SETFL, flags | O_NONBLOCK);
    const std::size_t page = 4096;
    const std::size_t target = static_cast<std::size_t>(fcntl(pipe_end, F_GETPIPE_SZ)) - room;
    const std::string chunk(page, '#');
    std::size_t filled = 0;
    while (filled < target) {
        const std::size_t size = target - filled < page ? target - filled : page;
        const ssize_t count = write(pipe_end, chunk.data(), size);
        if (count <= 0) break;
        filled += static_cast<std::size_t>(count);
    }
    fcntl(pipe_end, F_SETFL, flags);
    if (filled != target) throw std::runtime_error("the pipe took less than it holds");
    return filled;
}

// Waits until the child sits in a write of `length` bytes to its standard
// output (Linux's view of its system call).
void wait_for_write(pid_t child, std::size_t length) {
    const std::string path = "/proc/" + std::to_string(child) + "/syscall";
    for (int tries = 0; tries < 20000; ++tries) {
        std::ifstream in(path);
        std::string number, handle, buffer, count;
        in >> number >> handle >> buffer >> count;
        if (number == "1" && handle == "0x1" && std::stoul(count, nullptr, 16) == length) return;
        usleep(500);
    }
    throw std::runtime_error("the program never made the awaited write");
}

}  // namespace

std::string program_under_test() {
    const char* chosen = std::getenv("OBJMAP_EXECUTABLE");
    return chosen != nullptr && *chosen != '\0' ? chosen : OBJMAP_BUILT_EXECUTABLE;
}

run_result run_objmap(const std::string& directory, const run_options& options) {
    std::vector<std::string> command;
    const char* launcher = std::getenv("OBJMAP_LAUNCHER");
    if (launcher != nullptr && !options.without_launcher) command = split_words(launcher);
    std::string program = options.program.empty() ? program_under_test() : options.program;
    if (options.without_root && geteuid() == 0) {
        // The build tree may sit where only root can reach it.
        const std::string copy = directory + "/objmap-under-test";
        std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(copy, std::filesystem::perms::all);
        program = copy;
    }
    command.push_back(program);
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);

    int output_pipe[2], error_pipe[2], input_pipe[2];
    if (pipe(output_pipe) != 0 || pipe(error_pipe) != 0 || pipe(input_pipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // For a pause, standard output is filled up first, with room for what is
    // written before the awaited write only, so the program waits in that one.
    const bool pause = static_cast<bool>(options.pause_action);
    std::size_t filler = 0;
    if (pause) filler = fill_pipe(output_pipe[1], options.pause_after_output);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        dup2(output_pipe[1], 1);
        dup2(options.error_on_output ? output_pipe[1] : error_pipe[1], 2);
        dup2(input_pipe[0], 0);
        if (options.input == standard_input::closed) close(0);
        if (options.output_closed) close(1);
        if (options.error_closed) close(2);
        for (int fd : {output_pipe[0], output_pipe[1], error_pipe[0], error_pipe[1], input_pipe[0], input_pipe[1]}) {
            close(fd);
        }
        // Handles the test runner passed down would count against a handle limit.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (chdir(directory.c_str()) != 0) _exit(127);
        if (options.without_root && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(127);
        if (options.on_one_cpu) hold_to_one_cpu();
        if (options.file_size_limit >= 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The leak checker of a sanitizer build needs handles of its own at exit.
        if (pause) setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(output_pipe[1]);
    close(error_pipe[1]);
    close(input_pipe[0]);
    if (options.input == standard_input::one_line) {
        // The line is answered at once; the pipe then stays open, as a console would.
        if (write(input_pipe[1], "\n", 1) != 1) throw std::runtime_error("write failed");
    } else if (options.input != standard_input::silent) {
        close(input_pipe[1]);
    }
    if (pause) {
        wait_for_write(child, options.pause_at_write_of);
        options.pause_action(child);
    }
    run_result result;
    int silent_input = options.input == standard_input::silent ? input_pipe[1] : -1;
    const auto close_silent_input = [&]() {
        const std::string& awaited = options.silent_until;
        if (silent_input < 0 || result.output.size() < awaited.size() ||
            result.output.compare(result.output.size() - awaited.size(), awaited.size(), awaited) != 0) {
            return;
        }
        usleep(200000);
        int ignored;
        result.was_waiting = waitpid(child, &ignored, WNOHANG) == 0;
        close(silent_input);
        silent_input = -1;
    };
    drain(output_pipe[0], error_pipe[0], &result.output, &result.error, close_silent_input);
    if (silent_input >= 0) close(silent_input);
    result.output.erase(0, filler);
    if (options.input == standard_input::one_line) close(input_pipe[1]);
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return result;
}

std::string make_temporary_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "objmap-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void remove_tree(const std::string& path) {
    std::error_code ignored;
    // Directories made read-only by a test must become writable again to be removed.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("can't write " + path);
}

bool file_exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> list_directory(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace objmap_test
