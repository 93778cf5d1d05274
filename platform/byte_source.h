#pragma once
// Where bytes come from: an open file, or memory in the tests and the fuzzer.
#include <cstddef>
#include <cstdint>

namespace objmap {

struct byte_source {
    void* context = nullptr;
    // Reads up to size bytes; returns the count, 0 at the end, or -1 with *error set.
    std::ptrdiff_t (*read)(void* context, char* into, std::size_t size, int* error) = nullptr;
    // Goes back to the first byte; returns false with *error set when it can't.
    bool (*rewind)(void* context, int* error) = nullptr;
    // Reads up to size bytes from a position, as read does, from any thread and
    // without moving where read goes on; nullptr where the source can't.
    std::ptrdiff_t (*read_at)(void* context, std::uint64_t position, char* into, std::size_t size,
                              int* error) = nullptr;
};

}  // namespace objmap
