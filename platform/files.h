#pragma once
// Files opened by name in binary mode and used through handles, the same on
// every system: a handle is the C runtime's file number.
#include <cstdint>
#include <string>

#include "platform/byte_sink.h"
#include "platform/byte_source.h"

namespace objmap {

// Opens name for reading. Returns 0 and the handle, or the error code: a
// directory gives EISDIR and a file that can't be rewound (a pipe) ESPIPE.
int open_input_file(const char* name, int* handle);

// Whether name leads, through any links, to the file open as handle: the
// same device and inode, or on Windows the same volume and file index.
// False when name doesn't exist or can't be looked up.
bool is_same_file(const char* name, int handle);

// Creates name for writing, or empties it. Returns 0 and the handle, or the
// error code (EISDIR for a directory on every system).
int create_output_file(const char* name, int* handle);

// Closes a handle; returns 0 or the error code.
int close_file(int handle);

// The size of an open file in bytes; returns 0 or the error code.
int measure_file(int handle, std::uint64_t* size);

// Starts the write-out of the bytes [offset, offset + length) of an open
// output handle to the disk, without waiting for it: false where the system
// can't, or it failed, which loses nothing (the system writes them out later
// as it always does). can_start_write_out tells whether the system can at all.
bool start_write_out(int handle, std::uint64_t offset, std::uint64_t length);
bool can_start_write_out();

// Reading from and rewinding an open input handle, and positioned reads of it
// from any thread; context points to the handle.
byte_source file_byte_source(int* handle);

// Writing all bytes to an open output handle; context points to the handle.
byte_sink file_byte_sink(int* handle);

// A file written under a temporary name beside its destination and put in
// place only once it is whole, so a run that fails leaves the destination as
// it was and no part-written file.
struct staged_file {
    int handle = -1;             // open for writing while the file is made
    std::string destination;
    std::string temporary_name;  // empty once placed or discarded
};

// The error create_staged_file gives for a destination that leads to the
// file open as its input handle: not a system error code.
constexpr int error_destination_is_input = -1;

// Checks destination and creates a new, empty temporary file beside it
// ("<destination>.<process>-<n>.tmp"). Returns 0, or: EISDIR when
// destination is a directory; the error of opening it for writing when it
// exists but can't be written (EACCES for a read-only file);
// error_destination_is_input when it leads to the file open as input_handle
// (-1 for none); the error of creating the temporary file.
int create_staged_file(const char* destination, int input_handle, staged_file* file);

// Closes the file and renames it over its destination, replacing what was
// there in one step. Returns 0, or the error code after removing the
// temporary file.
int place_staged_file(staged_file* file);

// Closes the file when open and removes the temporary file; nothing when
// there is none.
void discard_staged_file(staged_file* file);

}  // namespace objmap
