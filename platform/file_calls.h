#pragma once
// The system's own calls under files and the console, one set for each
// system (posix/, windows/file_calls.cpp). Those that fail leave the error
// code in errno. For the room's own files only.
#include <cstddef>
#include <cstdint>

namespace objmap {

// Opens name for reading (a pipe without waiting for a writer); a handle or -1.
int system_open_input(const char* name);
// After system_open_input: the handle as reads want it (they wait for data); 0 or the error code.
int system_settle_input(int handle);
// Creates name for writing, or empties it; a handle or -1.
int system_open_output(const char* name);
// Creates name for writing only when it doesn't exist yet; a handle or -1 (EEXIST when it does).
int system_create_new(const char* name);
// Opens an existing name for writing without emptying it (nor waiting on a pipe); a handle or -1.
int system_open_existing_output(const char* name);
// 0 or -1.
int system_close(int handle);
// Renames from to to, replacing to when it exists, in one step; 0 or -1.
int system_replace_file(const char* from, const char* to);
// Removes the name; 0 or -1.
int system_remove_file(const char* name);
// This process's number, which no other running process has.
unsigned long system_process_id();

// One read or write of at most size bytes: the count, or -1.
long system_read(int handle, char* into, std::size_t size);
long system_write(int handle, const char* data, std::size_t size);
// A read at a position of its own, which leaves nothing shared between threads.
long system_read_at(int handle, std::uint64_t position, char* into, std::size_t size);

// Starts handing the bytes [offset, offset + length) of a file open for
// writing to the disk, without waiting for them; false where the system has
// no such call or it fails (the bytes are written back later, as always).
bool system_start_write_out(int handle, std::uint64_t offset, std::uint64_t length);

// Whether the system has that call at all.
bool system_can_start_write_out();

// Goes back to the first byte.
bool system_rewind(int handle);
// Whether the handle can be rewound (a pipe can't).
bool system_can_rewind(int handle);

bool system_is_directory_name(const char* name);
bool system_is_directory_handle(int handle);
bool system_file_size(int handle, std::uint64_t* size);
// Whether name leads to the file open as handle.
bool system_names_open_file(const char* name, int handle);

// Writes all bytes to handle, again and again as the system takes them;
// false with *error set when it can't.
bool write_all_to_handle(int handle, const char* data, std::size_t size, int* error);

}  // namespace objmap
