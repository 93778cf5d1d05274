#include "platform/file_calls.h"

#include <cerrno>
#include <cstdio>  // SEEK_SET and SEEK_CUR, which io.h does not give
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace objmap {

namespace {

HANDLE system_handle(int handle) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(handle));
}

// A file is its volume's serial number and its index on the volume.
bool file_identity(HANDLE file, BY_HANDLE_FILE_INFORMATION* identity) {
    return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, identity) != 0;
}

}  // namespace

int system_open_input(const char* name) {
    return _open(name, _O_RDONLY | _O_BINARY, 0);
}

int system_settle_input(int) {
    return 0;  // opened as reads want it
}

int system_open_output(const char* name) {
    return _open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}

int system_create_new(const char* name) {
    return _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

int system_open_existing_output(const char* name) {
    return _open(name, _O_WRONLY | _O_BINARY, 0);
}

int system_close(int handle) {
    return _close(handle);
}

int system_replace_file(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD error = GetLastError();
    // A read-only destination, one another program holds open, or a folder.
    errno = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
                ? EACCES
                : error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
    return -1;
}

int system_remove_file(const char* name) {
    return _unlink(name);
}

unsigned long system_process_id() {
    return GetCurrentProcessId();
}

long system_read(int handle, char* into, std::size_t size) {
    return _read(handle, into, static_cast<unsigned>(size));
}

long system_write(int handle, const char* data, std::size_t size) {
    return _write(handle, data, static_cast<unsigned>(size));
}

namespace {

// NtReadFile, the call under ReadFile, looked up in ntdll (loaded in every
// process), so the program imports no more DLLs.
struct io_status {
    union {
        LONG status;
        void* pointer;
    };
    ULONG_PTR information;
};
using nt_read_file_call = LONG(WINAPI*)(HANDLE file, HANDLE event, void* apc, void* apc_context, io_status* io,
                                        void* buffer, ULONG length, LARGE_INTEGER* offset, ULONG* key);

constexpr LONG status_success = 0;  // anything else, even a read still pending, is no read
constexpr LONG status_end_of_file = static_cast<LONG>(0xC0000011);
constexpr LONG status_access_denied = static_cast<LONG>(0xC0000022);
constexpr LONG status_file_lock_conflict = static_cast<LONG>(0xC0000054);

nt_read_file_call find_nt_read_file() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll == nullptr) return nullptr;
    return reinterpret_cast<nt_read_file_call>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtReadFile")));
}

// Looked up before main, on one thread: a static inside the read would be
// guarded on its first use by a lock the C++ runtime makes then, a round trip
// to Wine's server, where emptying map.txt may keep every worker's first
// read waiting (34 to 51 ms for 550 MB).
const nt_read_file_call nt_read_file = find_nt_read_file();

long read_at_with_read_file(HANDLE file, std::uint64_t position, char* into, std::size_t size) {
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(position);
    where.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD count = 0;
    if (ReadFile(file, into, static_cast<DWORD>(size), &count, &where)) return static_cast<long>(count);
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    errno = error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION ? EACCES : EIO;
    return -1;
}

}  // namespace

// A read at an offset of its own, which leaves nothing shared between
// threads. ReadFile with an OVERLAPPED names it as the read's completion
// value, for a completion port the file might have, and Wine then asks its
// server about the port after every read: one round trip a part per pass, in
// which the workers queue behind each other. The same read through NtReadFile
// with no completion value, on a handle opened for synchronous reads, waits
// for its bytes and asks nothing.
long system_read_at(int handle, std::uint64_t position, char* into, std::size_t size) {
    const HANDLE file = system_handle(handle);
    if (nt_read_file == nullptr) return read_at_with_read_file(file, position, into, size);
    LARGE_INTEGER offset;
    offset.QuadPart = static_cast<LONGLONG>(position);
    io_status io = {};
    const LONG status =
        nt_read_file(file, nullptr, nullptr, nullptr, &io, into, static_cast<ULONG>(size), &offset, nullptr);
    if (status == status_success) return static_cast<long>(io.information);
    if (status == status_end_of_file) return 0;
    errno = status == status_access_denied || status == status_file_lock_conflict ? EACCES : EIO;
    return -1;
}

// Windows has no call that starts a file's write-out without waiting for it.
bool system_start_write_out(int, std::uint64_t, std::uint64_t) {
    return false;
}

bool system_can_start_write_out() {
    return false;
}

bool system_rewind(int handle) {
    return _lseeki64(handle, 0, SEEK_SET) == 0;
}

bool system_can_rewind(int handle) {
    return _lseeki64(handle, 0, SEEK_CUR) >= 0;
}

bool system_is_directory_name(const char* name) {
    struct _stati64 status;
    return _stati64(name, &status) == 0 && (status.st_mode & _S_IFDIR) != 0;
}

bool system_is_directory_handle(int handle) {
    struct _stati64 status;
    return _fstati64(handle, &status) == 0 && (status.st_mode & _S_IFDIR) != 0;
}

bool system_file_size(int handle, std::uint64_t* size) {
    struct _stati64 status;
    if (_fstati64(handle, &status) != 0) return false;
    *size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

bool system_names_open_file(const char* name, int handle) {
    // No access asked: only the identity is read, and a directory opens too.
    const HANDLE named = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION named_identity;
    BY_HANDLE_FILE_INFORMATION open_identity;
    const bool same = file_identity(named, &named_identity) && file_identity(system_handle(handle), &open_identity) &&
                      named_identity.dwVolumeSerialNumber == open_identity.dwVolumeSerialNumber &&
                      named_identity.nFileIndexHigh == open_identity.nFileIndexHigh &&
                      named_identity.nFileIndexLow == open_identity.nFileIndexLow;
    if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
    return same;
}

}  // namespace objmap
