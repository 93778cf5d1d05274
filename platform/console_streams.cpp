#include "platform/console_streams.h"

#include <cerrno>
#include <cstring>

#include "platform/file_calls.h"

namespace objmap {

namespace {

constexpr int standard_output = 1;
constexpr int standard_error = 2;

// Large enough that a run with many console lines makes few system calls,
// small beside the run's other buffers.
constexpr std::size_t gathered_capacity = std::size_t{1} << 16;
char gathered[gathered_capacity];
std::size_t gathered_length = 0;

void write_at_once(int stream, const char* text, std::size_t length) {
    int ignored = 0;
    // A console that can't be written to has nobody to tell.
    (void)write_all_to_handle(stream, text, length, &ignored);
}

}  // namespace

void write_standard_output(const char* text, std::size_t length) {
    if (length > gathered_capacity - gathered_length) {
        flush_standard_output();
        if (length >= gathered_capacity) {
            write_at_once(standard_output, text, length);
            return;
        }
    }
    std::memcpy(gathered + gathered_length, text, length);
    gathered_length += length;
}

void flush_standard_output() {
    if (gathered_length == 0) return;
    write_at_once(standard_output, gathered, gathered_length);
    gathered_length = 0;
}

void write_standard_error(const char* text, std::size_t length) {
    flush_standard_output();
    write_at_once(standard_error, text, length);
}

void discard_input_line() {
    flush_standard_output();
    char chunk[256];
    for (;;) {
        const long count = system_read(0, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0 || std::memchr(chunk, '\n', static_cast<std::size_t>(count)) != nullptr) return;
    }
}

}  // namespace objmap
