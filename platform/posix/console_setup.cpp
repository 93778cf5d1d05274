#include "platform/console_streams.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace objmap {

int hold_console_streams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        // The lower streams are open, so the lowest free number is this one.
        if (::open(null_device_name, O_RDWR) < 0) return errno;
    }
    return 0;
}

void prepare_console() {
    // A console that went away (a closed pipe) must not end the conversion.
    ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace objmap
