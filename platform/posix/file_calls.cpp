/*
 * Makes the POSIX calls beneath the file and console code, each wrapper making a single attempt.
 * Short counts and EINTR go back to the callers, which loop. Handles are plain descriptors that
 * the caller closes, and errno must be read before another call changes it.
 */
#include "platform/file_calls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace objmap {

int system_open_input(const char* name) {
    // Non-blocking for the open only, so a pipe named map.obj can't hang the run.
    return ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int system_settle_input(int handle) {
    // Clears only O_NONBLOCK and keeps the other status flags.
    return ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK) == 0 ? 0 : errno;
}

int system_open_output(const char* name) {
    return ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int system_create_new(const char* name) {
    // O_EXCL makes the existence test and the creation one step, so two processes can't both get
    // the same name.
    return ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int system_open_existing_output(const char* name) {
    // Without O_TRUNC the content survives this probe; a pipe with no reader fails with ENXIO
    // instead of blocking.
    return ::open(name, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

int system_close(int handle) {
    return ::close(handle);
}

int system_replace_file(const char* from, const char* to) {
    // Both names must be on one file system, or rename fails with EXDEV.
    return std::rename(from, to);
}

int system_remove_file(const char* name) {
    return ::unlink(name);
}

unsigned long system_process_id() {
    return static_cast<unsigned long>(::getpid());
}

long system_read(int handle, char* into, std::size_t size) {
    return static_cast<long>(::read(handle, into, size));
}

long system_write(int handle, const char* data, std::size_t size) {
    return static_cast<long>(::write(handle, data, size));
}

long system_read_at(int handle, std::uint64_t position, char* into, std::size_t size) {
    return static_cast<long>(::pread(handle, into, size, static_cast<off_t>(position)));
}

bool system_start_write_out(int handle, std::uint64_t offset, std::uint64_t length) {
#if defined(__linux__)
    // A length of 0 means everything from offset to the file's end.
    return ::sync_file_range(handle, static_cast<off_t>(offset), static_cast<off_t>(length),
                             SYNC_FILE_RANGE_WRITE) == 0;
#else
    (void)handle;
    (void)offset;
    (void)length;
    return false;
#endif
}

bool system_can_start_write_out() {
#if defined(__linux__)
    return true;
#else
    return false;
#endif
}

bool system_rewind(int handle) {
    return ::lseek(handle, 0, SEEK_SET) == 0;
}

bool system_can_rewind(int handle) {
    // Moving by 0 from the current position changes nothing, but fails on a pipe.
    return ::lseek(handle, 0, SEEK_CUR) >= 0;
}

bool system_is_directory_name(const char* name) {
    struct stat status;
    return ::stat(name, &status) == 0 && S_ISDIR(status.st_mode);
}

bool system_is_directory_handle(int handle) {
    struct stat status;
    return ::fstat(handle, &status) == 0 && S_ISDIR(status.st_mode);
}

bool system_file_size(int handle, std::uint64_t* size) {
    struct stat status;
    if (::fstat(handle, &status) != 0) return false;
    *size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

bool system_names_open_file(const char* name, int handle) {
    struct stat named;
    struct stat open;
    // Inode numbers are unique only within one device, so both must match; stat follows symbolic
    // links.
    return ::stat(name, &named) == 0 && ::fstat(handle, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

}  // namespace objmap
