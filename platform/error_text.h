#pragma once
// The system's descriptions of its error codes.

namespace objmap {

// The description of an error code, such as "No such file or directory".
const char* describe_error(int error);

}  // namespace objmap
