#include "platform/files.h"

#include <cerrno>

#include "platform/file_calls.h"

namespace objmap {

namespace {

// Windows refuses to open a directory with "Permission denied"; say what it is.
int open_error(const char* name) {
    const int error = errno;
    return system_is_directory_name(name) ? EISDIR : error;
}

// Large reads keep system calls few; the input buffer is far larger than this anyway.
constexpr std::size_t largest_system_transfer = std::size_t{1} << 30;

std::ptrdiff_t read_handle(void* context, char* into, std::size_t size, int* error) {
    const int handle = *static_cast<int*>(context);
    if (size > largest_system_transfer) size = largest_system_transfer;
    for (;;) {
        const long count = system_read(handle, into, size);
        if (count >= 0) return count;
        if (errno == EINTR) continue;
        *error = errno;
        return -1;
    }
}

std::ptrdiff_t read_handle_at(void* context, std::uint64_t position, char* into, std::size_t size, int* error) {
    const int handle = *static_cast<int*>(context);
    if (size > largest_system_transfer) size = largest_system_transfer;
    for (;;) {
        const long count = system_read_at(handle, position, into, size);
        if (count >= 0) return count;
        if (errno == EINTR) continue;
        *error = errno;
        return -1;
    }
}

bool rewind_handle(void* context, int* error) {
    if (system_rewind(*static_cast<int*>(context))) return true;
    *error = errno;
    return false;
}

bool write_handle(void* context, const char* data, std::size_t size, int* error) {
    return write_all_to_handle(*static_cast<int*>(context), data, size, error);
}

}  // namespace

bool write_all_to_handle(int handle, const char* data, std::size_t size, int* error) {
    while (size > 0) {
        const std::size_t chunk = size < largest_system_transfer ? size : largest_system_transfer;
        const long count = system_write(handle, data, chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            *error = count < 0 ? errno : ENOSPC;
            return false;
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

int open_input_file(const char* name, int* handle) {
    const int opened = system_open_input(name);
    if (opened < 0) return open_error(name);
    int error = 0;
    if (system_is_directory_handle(opened)) error = EISDIR;
    else if (!system_can_rewind(opened)) error = ESPIPE;
    else error = system_settle_input(opened);
    if (error != 0) {
        system_close(opened);
        return error;
    }
    *handle = opened;
    return 0;
}

bool is_same_file(const char* name, int handle) {
    return system_names_open_file(name, handle);
}

int create_output_file(const char* name, int* handle) {
    const int opened = system_open_output(name);
    if (opened < 0) return open_error(name);
    *handle = opened;
    return 0;
}

int close_file(int handle) {
    return system_close(handle) == 0 ? 0 : errno;
}

int measure_file(int handle, std::uint64_t* size) {
    return system_file_size(handle, size) ? 0 : errno;
}

byte_source file_byte_source(int* handle) {
    byte_source source;
    source.context = handle;
    source.read = read_handle;
    source.rewind = rewind_handle;
    source.read_at = read_handle_at;
    return source;
}

byte_sink file_byte_sink(int* handle) {
    byte_sink sink;
    sink.context = handle;
    sink.write = write_handle;
    return sink;
}

}  // namespace objmap
