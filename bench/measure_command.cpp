// measure_command DIR COMMAND [ARGS...]: runs COMMAND in DIR with standard input
// from /dev/null and standard output discarded, then prints its wall time in
// seconds and its peak resident memory in KiB, as the kernel accounted it
// (wait4), on one line. Exits with 1 when the command fails. POSIX only: this is
// a benchmark tool, not part of the product.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double now_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: measure_command DIR COMMAND [ARGS...]\n", stderr);
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    // This process stays small, so the peak that exec carries over from it is
    // far below any measured program's.
    const double start = now_seconds();
    pid_t child;
    const int spawned = posix_spawnp(&child, argv[2], &actions, nullptr, argv + 2, environ);
    if (spawned != 0) {
        std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(spawned));
        return 2;
    }
    int status = 0;
    rusage usage;
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("wait4");
            return 2;
        }
    }
    const double seconds = now_seconds() - start;
    std::printf("%.6f %ld\n", seconds, usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: exit status %d\n", argv[2], WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return 1;
    }
    return 0;
}
