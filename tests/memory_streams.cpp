/*
 * Backs the converter's byte source, byte sink and console with plain in-memory objects, so that a
 * test can run a whole conversion, set up failing or short reads and a full sink, and look at what
 * came out. The small factories pair a caller's object with callbacks that cast the context
 * pointer back to it; nothing is copied or owned, so the object must outlive the interface made
 * from it. Both conversion helpers end in convert_mesh and gather its status, the sink's bytes and
 * the console text into one outcome.
 */
#include "tests/memory_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "converter/conversion.h"

namespace objmap_test {

namespace {

// The length the next read may give at most.
std::size_t next_read_limit(memory_file* file, std::size_t size) {
    // Limits are taken in turn and wrap around, and a limit of 0 leaves that read whole: with {1,
    // 0, 5}, reads of 64 bytes get at most 1, 64, 5, then 1 again. The atomic fetch_add gives
    // concurrent positioned reads distinct turns.
    if (file->read_lengths.empty()) return size;
    const std::size_t limit = file->read_lengths[file->reads.fetch_add(1) % file->read_lengths.size()];
    return limit != 0 ? std::min(size, limit) : size;
}

std::ptrdiff_t read_memory(void* context, char* into, std::size_t size, int* error) {
    auto* file = static_cast<memory_file*>(context);
    // The error waits until the position has reached read_error_at, so a read that starts before
    // it succeeds even if it runs past it; a negative value turns the error off.
    if (file->read_error_at >= 0 && file->position >= static_cast<std::size_t>(file->read_error_at)) {
        *error = EIO;
        return -1;
    }
    const std::string& content = file->shared != nullptr ? *file->shared : file->bytes;
    const std::size_t count = std::min(next_read_limit(file, size), content.size() - file->position);
    std::memcpy(into, content.data() + file->position, count);
    file->position += count;
    return static_cast<std::ptrdiff_t>(count);
}

// Positioned reads change nothing but the count of reads, so threads may share the file.
std::ptrdiff_t read_memory_at(void* context, std::uint64_t position, char* into, std::size_t size, int* error) {
    auto* file = static_cast<memory_file*>(context);
    // Unlike the sequential read, this fails as soon as the requested range passes read_error_at,
    // before any shortening: with 10, a read of 8 at 4 fails.
    if (file->read_error_at >= 0 && position + size > static_cast<std::uint64_t>(file->read_error_at)) {
        *error = EIO;
        return -1;
    }
    const std::string& content = file->shared != nullptr ? *file->shared : file->bytes;
    // Besides reporting the end, this keeps the subtraction below from wrapping.
    if (position >= content.size()) return 0;
    const std::size_t count = std::min(next_read_limit(file, size), content.size() - static_cast<std::size_t>(position));
    std::memcpy(into, content.data() + position, count);
    return static_cast<std::ptrdiff_t>(count);
}

bool rewind_memory(void* context, int*) {
    auto* file = static_cast<memory_file*>(context);
    // The first rewind alone can swap the contents, which lets a test change the input between
    // passes; with shared set, reads don't see the swap.
    if (file->rewinds++ == 0 && !file->after_rewind.empty()) file->bytes = file->after_rewind;
    file->position = 0;
    file->reads = 0;
    return true;
}

bool write_memory(void* context, const char* data, std::size_t size, int* error) {
    auto* sink = static_cast<memory_sink*>(context);
    // A write that doesn't fit still stores its beginning: with room for 5, a write of 8 appends 5
    // bytes, then fails with ENOSPC.
    const std::size_t accepted = std::min(size, sink->room);
    sink->bytes.append(data, accepted);
    sink->room -= accepted;
    if (accepted < size) {
        *error = ENOSPC;
        return false;
    }
    return true;
}

void append_output(void* context, const char* text, std::size_t length) {
    static_cast<memory_console*>(context)->output.append(text, length);
}

void append_error(void* context, const char* text, std::size_t length) {
    static_cast<memory_console*>(context)->error.append(text, length);
}

}  // namespace

objmap::byte_source memory_source(memory_file* file) {
    objmap::byte_source source;
    source.context = file;
    source.read = read_memory;
    source.rewind = rewind_memory;
    source.read_at = read_memory_at;
    return source;
}

objmap::byte_sink memory_byte_sink(memory_sink* sink) {
    objmap::byte_sink result;
    result.context = sink;
    result.write = write_memory;
    return result;
}

objmap::console memory_console_of(memory_console* console) {
    objmap::console result;
    result.context = console;
    result.write_output = append_output;
    result.write_error = append_error;
    return result;
}

int make_memory_sink(void* context, objmap::byte_sink* sink) {
    auto* memory = static_cast<memory_sink*>(context);
    // A nonzero refused is handed back as the error code, with the caller's sink left untouched.
    if (memory->refused != 0) return memory->refused;
    *sink = memory_byte_sink(memory);
    return 0;
}

conversion_outcome convert_in_parts_in_memory(memory_file* file, memory_sink* sink, const objmap::part_plan& plan) {
    memory_console console;
    conversion_outcome outcome;
    const std::string& content = file->shared != nullptr ? *file->shared : file->bytes;
    objmap::output_maker maker;
    maker.context = sink;
    maker.make = make_memory_sink;
    outcome.status =
        objmap::convert_mesh(memory_source(file), content.size(), maker, memory_console_of(&console), plan);
    // Copied whatever the status, so a failed conversion still shows the bytes it had written.
    outcome.map_txt = sink->bytes;
    outcome.output = console.output;
    outcome.error = console.error;
    return outcome;
}

conversion_outcome convert_in_memory(memory_file* file, memory_sink* sink, std::size_t input_capacity,
                                     std::size_t output_capacity, std::size_t console_capacity) {
    objmap::part_plan plan = objmap::one_part_plan();
    plan.input_capacity = input_capacity;
    plan.output_capacity = output_capacity;
    plan.console_capacity = console_capacity;
    return convert_in_parts_in_memory(file, sink, plan);
}

}  // namespace objmap_test
