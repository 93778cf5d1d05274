#pragma once
// Files opened by name in binary mode and used through handles, the same on
// every system: a handle is the C runtime's file number.
#include <cstdint>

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

// Reading from and rewinding an open input handle, and positioned reads of it
// from any thread; context points to the handle.
byte_source file_byte_source(int* handle);

// Writing all bytes to an open output handle; context points to the handle.
byte_sink file_byte_sink(int* handle);

}  // namespace objmap
