/*
 * Gives the converter its files, console streams and CPU count through small system wrappers,
 * written once for Windows and once for POSIX, with shared loops and checks built on them. Failed
 * file calls leave their reason in errno, which the shared functions pass on as a returned code or
 * through *error. The byte source and sink keep a pointer to the caller's handle, so that int must
 * outlive them. hold_console_streams has to run before the first open, and is_same_file before
 * create_output_file, which empties the file it opens.
 */
#include "converter/system_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <thread>

#ifdef _WIN32
#include <io.h>
#include <cstdio>  // SEEK_SET and SEEK_CUR, which io.h does not give
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <csignal>
#include <sched.h>
#include <unistd.h>
#endif

namespace objmap {

namespace {

#ifdef _WIN32
constexpr int binary_flag = _O_BINARY;
// Text mode would turn CR LF into LF and stop at a Ctrl-Z byte, so the bytes read would no longer
// match the file's size and offsets.
constexpr int input_flags = _O_RDONLY | _O_BINARY;
constexpr int output_flags = _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY;
constexpr int output_mode = _S_IREAD | _S_IWRITE;

int system_open(const char* name, int flags, int mode) { return _open(name, flags, mode); }
int system_close(int handle) { return _close(handle); }
// The casts lose nothing as long as callers keep size within largest_system_transfer: 2^30 fits an
// unsigned, and the count fits Windows' 32-bit long.
long system_read(int handle, char* into, std::size_t size) { return _read(handle, into, static_cast<unsigned>(size)); }
long system_write(int handle, const char* data, std::size_t size) { return _write(handle, data, static_cast<unsigned>(size)); }
bool system_rewind(int handle) { return _lseeki64(handle, 0, SEEK_SET) == 0; }
bool can_rewind(int handle) { return _lseeki64(handle, 0, SEEK_CUR) >= 0; }
bool is_directory_name(const char* name) {
    struct _stati64 status;
    return _stati64(name, &status) == 0 && (status.st_mode & _S_IFDIR) != 0;
}
bool is_directory_handle(int handle) {
    struct _stati64 status;
    return _fstati64(handle, &status) == 0 && (status.st_mode & _S_IFDIR) != 0;
}
bool system_file_size(int handle, std::uint64_t* size) {
    struct _stati64 status;
    if (_fstati64(handle, &status) != 0) return false;
    *size = static_cast<std::uint64_t>(status.st_size);
    return true;
}
// ReadFile at an offset of its own, which leaves nothing shared between threads.
long system_read_at(int handle, std::uint64_t position, char* into, std::size_t size) {
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(position);
    where.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD count = 0;
    if (ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(handle)), into, static_cast<DWORD>(size), &count, &where)) {
        return static_cast<long>(count);
    }
    const DWORD error = GetLastError();
    // A read at or past the end fails with this code when an offset is given; it becomes 0, the
    // same end of file that pread returns.
    if (error == ERROR_HANDLE_EOF) return 0;
    // ReadFile sets no errno, yet read_handle_at takes its error from there, so the Windows code
    // is mapped: refused or locked gives EACCES, the rest EIO.
    errno = error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION ? EACCES : EIO;
    return -1;
}
int usable_cpus() {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) return 0;
    int count = 0;
    // Each step clears the lowest set bit, so it runs once per CPU: 1011 becomes 1010, 1000, then
    // 0, which counts 3.
    for (; process_mask != 0; process_mask &= process_mask - 1) ++count;
    return count;
}
// A file is its volume's serial number and its index on the volume.
bool file_identity(HANDLE file, BY_HANDLE_FILE_INFORMATION* identity) {
    return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, identity) != 0;
}
// A name that can't be opened counts as a different file, so a map.txt that doesn't exist yet
// gives false.
bool names_open_file(const char* name, int handle) {
    // No access asked: only the identity is read, and a directory opens too.
    const HANDLE named = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION named_identity;
    BY_HANDLE_FILE_INFORMATION open_identity;
    const bool same = file_identity(named, &named_identity) &&
                      file_identity(reinterpret_cast<HANDLE>(_get_osfhandle(handle)), &open_identity) &&
                      named_identity.dwVolumeSerialNumber == open_identity.dwVolumeSerialNumber &&
                      named_identity.nFileIndexHigh == open_identity.nFileIndexHigh &&
                      named_identity.nFileIndexLow == open_identity.nFileIndexLow;
    // Closed only after the comparison, as a file's index is sure to stay its own only while the
    // file is open.
    if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
    return same;
}
#else
constexpr int binary_flag = 0;
// Non-blocking for the open only, so a pipe named map.obj can't hang the run.
constexpr int input_flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
// O_TRUNC empties an existing file at the open itself, before a byte is written.
constexpr int output_flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
// The process's umask takes permissions away from this: with 022 a new file gets 0644.
constexpr int output_mode = 0666;

int system_open(const char* name, int flags, int mode) { return ::open(name, flags, mode); }
int system_close(int handle) { return ::close(handle); }
long system_read(int handle, char* into, std::size_t size) { return static_cast<long>(::read(handle, into, size)); }
long system_write(int handle, const char* data, std::size_t size) {
    return static_cast<long>(::write(handle, data, size));
}
bool system_rewind(int handle) { return ::lseek(handle, 0, SEEK_SET) == 0; }
// Moving by 0 from the current place changes nothing, but fails on a pipe or a terminal that can't
// seek.
bool can_rewind(int handle) { return ::lseek(handle, 0, SEEK_CUR) >= 0; }
bool is_directory_name(const char* name) {
    struct stat status;
    return ::stat(name, &status) == 0 && S_ISDIR(status.st_mode);
}
bool is_directory_handle(int handle) {
    struct stat status;
    return ::fstat(handle, &status) == 0 && S_ISDIR(status.st_mode);
}
bool system_file_size(int handle, std::uint64_t* size) {
    struct stat status;
    if (::fstat(handle, &status) != 0) return false;
    *size = static_cast<std::uint64_t>(status.st_size);
    return true;
}
// pread takes its own offset and leaves the handle's position alone, so several threads can read
// through one handle at once.
long system_read_at(int handle, std::uint64_t position, char* into, std::size_t size) {
    return static_cast<long>(::pread(handle, into, size, static_cast<off_t>(position)));
}
int usable_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Fails when the kernel's mask is larger than cpu_set_t; the 0 sends count_usable_cpus to its
    // fallback.
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return CPU_COUNT(&set);
}
bool names_open_file(const char* name, int handle) {
    struct stat named;
    struct stat open;
    // stat follows symbolic links, and a hard link has the same device and inode, so both kinds of
    // link to the open file are recognised.
    return ::stat(name, &named) == 0 && ::fstat(handle, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}
#endif

// Windows refuses to open a directory with "Permission denied"; say what it is.
int open_error(const char* name) {
    // Saved first, because the stat inside is_directory_name can overwrite errno.
    const int error = errno;
    return is_directory_name(name) ? EISDIR : error;
}

// Large reads keep system calls few; the input buffer is far larger than this anyway.
constexpr std::size_t largest_system_transfer = std::size_t{1} << 30;

// May return fewer bytes than asked, so a short count is not the end of the file; only 0 is. A
// read interrupted by a signal before it got any data is tried again.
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

// Returns true only when all bytes are written. A system write may take just part of them, so the
// loop moves on by what was taken: 3 GiB needs at least three calls. After a failure some of the
// data may already be in the file.
bool write_handle(void* context, const char* data, std::size_t size, int* error) {
    const int handle = *static_cast<int*>(context);
    while (size > 0) {
        const std::size_t chunk = size < largest_system_transfer ? size : largest_system_transfer;
        const long count = system_write(handle, data, chunk);
        if (count < 0 && errno == EINTR) continue;
        // A count of 0 sets no errno and makes no progress, so it is treated as a full disk;
        // trying again could loop forever.
        if (count <= 0) {
            *error = count < 0 ? errno : ENOSPC;
            return false;
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

void write_all(int handle, const char* text, std::size_t length) {
    int ignored = 0;
    // A console that can't be written to has nobody to tell.
    (void)write_handle(&handle, text, length, &ignored);
}

}  // namespace

int open_input_file(const char* name, int* handle) {
    const int opened = system_open(name, input_flags, 0);
    if (opened < 0) return open_error(name);
    int error = 0;
    // POSIX opens a directory for reading without complaint, so the opened handle is checked too,
    // not just a failed open.
    if (is_directory_handle(opened)) error = EISDIR;
    else if (!can_rewind(opened)) error = ESPIPE;
#ifndef _WIN32
    else if (::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
#endif
    // The reason is already in error, so the close can't overwrite it, and *handle stays as the
    // caller set it.
    if (error != 0) {
        system_close(opened);
        return error;
    }
    *handle = opened;
    return 0;
}

bool is_same_file(const char* name, int handle) {
    return names_open_file(name, handle);
}

int create_output_file(const char* name, int* handle) {
    const int opened = system_open(name, output_flags, output_mode);
    if (opened < 0) return open_error(name);
    *handle = opened;
    return 0;
}

int close_file(int handle) {
    // A close can be the first call to report a write that the system had put off, so its result
    // matters for an output file.
    return system_close(handle) == 0 ? 0 : errno;
}

int measure_file(int handle, std::uint64_t* size) {
    // On failure *size is left unchanged.
    return system_file_size(handle, size) ? 0 : errno;
}

int count_usable_cpus() {
    const int mask_count = usable_cpus();
    if (mask_count > 0) return mask_count;
    // No mask to read (more CPUs than it holds): all of them.
    const unsigned all = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when it doesn't know, so the result is at least 1 in every
    // case.
    return all > 0 ? static_cast<int>(all) : 1;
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

const char* describe_error(int error) {
    // The text belongs to the C library and a later call may overwrite it, so use it before asking
    // for another.
    return std::strerror(error);
}

int hold_console_streams() {
#ifdef _WIN32
    // The C runtime keeps 0, 1 and 2 for the console streams even when they
    // have no handle, so a file never gets those numbers.
    return 0;
#else
    // Must go upwards, since open returns the lowest free number. With 0 open and 1 closed, the
    // null device lands on 1; starting from 2 would put it on 1 and leave 2 closed.
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        // The lower streams are open, so the lowest free number is this one.
        if (::open(null_device_name, O_RDWR) < 0) return errno;
    }
    return 0;
#endif
}

void prepare_console() {
#ifdef _WIN32
    // Binary mode keeps the runtime from writing each LF as CR LF.
    _setmode(1, binary_flag);
    _setmode(2, binary_flag);
    _setmode(0, binary_flag);
#else
    (void)binary_flag;
    // A console that went away (a closed pipe) must not end the conversion.
    ::signal(SIGPIPE, SIG_IGN);
#endif
}

void write_console(int stream, const char* text, std::size_t length) {
    write_all(stream, text, length);
}

void discard_input_line() {
    char chunk[256];
    for (;;) {
        // A line may span several reads: 600 bytes from a pipe can take three, of 256, 256 and 88.
        // What follows the line's end in the same chunk is dropped with it, and the end of input
        // or an error also ends the wait.
        const long count = system_read(0, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0 || std::memchr(chunk, '\n', static_cast<std::size_t>(count)) != nullptr) return;
    }
}

}  // namespace objmap
