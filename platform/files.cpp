#include "platform/files.h"

#include <cerrno>
#include <utility>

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

int create_staged_file(const char* destination, int input_handle, staged_file* file) {
    if (system_is_directory_name(destination)) return EISDIR;
    if (input_handle >= 0 && system_names_open_file(destination, input_handle)) return error_destination_is_input;
    // Renaming over a file needs no right to write it: ask for that right as
    // creating it in place would, so a read-only file stays as it is.
    const int existing = system_open_existing_output(destination);
    if (existing >= 0) {
        system_close(existing);
    } else if (errno != ENOENT) {
        return errno;
    }
    // Two runs in one folder at once each get a name of their own.
    const std::string stem = std::string(destination) + "." + std::to_string(system_process_id()) + "-";
    for (int attempt = 0;; ++attempt) {
        std::string name = stem + std::to_string(attempt) + ".tmp";
        const int handle = system_create_new(name.c_str());
        if (handle >= 0) {
            file->handle = handle;
            file->destination = destination;
            file->temporary_name = std::move(name);
            return 0;
        }
        if (errno != EEXIST || attempt == 99) return errno;
    }
}

int place_staged_file(staged_file* file) {
    // Not flushed to the disk first: a run that fails never leaves a part of
    // the file at the destination, and waiting for the disk would make a
    // large file slower to write than in place (a crash of the whole system
    // is left to the file system, as for files written in place).
    int error = system_close(file->handle) == 0 ? 0 : errno;
    file->handle = -1;
    if (error == 0 && system_replace_file(file->temporary_name.c_str(), file->destination.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) (void)system_remove_file(file->temporary_name.c_str());  // the error is what is reported
    file->temporary_name.clear();
    return error;
}

void discard_staged_file(staged_file* file) {
    if (file->handle >= 0) (void)system_close(file->handle);  // its content is thrown away
    file->handle = -1;
    if (!file->temporary_name.empty()) (void)system_remove_file(file->temporary_name.c_str());
    file->temporary_name.clear();
}

byte_source file_byte_source(int* handle) {
    byte_source source;
    source.context = handle;
    source.read = read_handle;
    source.rewind = rewind_handle;
    source.read_at = read_handle_at;
    return source;
}

bool start_write_out(int handle, std::uint64_t offset, std::uint64_t length) {
    return system_start_write_out(handle, offset, length);
}

bool can_start_write_out() {
    return system_can_start_write_out();
}

byte_sink file_byte_sink(int* handle) {
    byte_sink sink;
    sink.context = handle;
    sink.write = write_handle;
    return sink;
}

}  // namespace objmap
