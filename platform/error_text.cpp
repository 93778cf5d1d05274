/*
 * Looks up error codes with strerror, whose text a later call may overwrite.
 */
#include "platform/error_text.h"

#include <cstring>

namespace objmap {

const char* describe_error(int error) {
    return std::strerror(error);
}

}  // namespace objmap
