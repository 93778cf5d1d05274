#include "platform/console_streams.h"

#include <fcntl.h>
#include <io.h>

namespace objmap {

int hold_console_streams() {
    // The C runtime keeps 0, 1 and 2 for the console streams even when they
    // have no handle, so a file never gets those numbers.
    return 0;
}

void prepare_console() {
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
    _setmode(0, _O_BINARY);
}

}  // namespace objmap
