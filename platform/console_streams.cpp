#include "platform/console_streams.h"

#include <cerrno>
#include <cstring>

#include "platform/file_calls.h"

namespace objmap {

void write_console(int stream, const char* text, std::size_t length) {
    int ignored = 0;
    // A console that can't be written to has nobody to tell.
    (void)write_all_to_handle(stream, text, length, &ignored);
}

void discard_input_line() {
    char chunk[256];
    for (;;) {
        const long count = system_read(0, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0 || std::memchr(chunk, '\n', static_cast<std::size_t>(count)) != nullptr) return;
    }
}

}  // namespace objmap
