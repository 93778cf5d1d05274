#pragma once
// Where bytes go: an open file, or memory in the tests and the fuzzer.
#include <cstddef>

namespace objmap {

struct byte_sink {
    void* context = nullptr;
    // Writes all size bytes; returns false with *error set when it can't.
    bool (*write)(void* context, const char* data, std::size_t size, int* error) = nullptr;
};

}  // namespace objmap
