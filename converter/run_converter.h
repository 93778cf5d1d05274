#pragma once
// The whole run of the tool in the current directory.

namespace objmap {

// Shows the banner, converts "map.obj" into "map.txt", reports what failed,
// shows the Enter prompt and waits for one line of standard input (or its end).
// Returns 0, -1 when map.txt couldn't be created or written or is map.obj
// itself (or a closed console stream couldn't be held on the null device),
// -2 when map.obj couldn't be opened or read or changed while being converted.
int run_converter();

}  // namespace objmap
