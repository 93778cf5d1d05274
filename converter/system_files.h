#pragma once
// The few calls the run makes to the operating system, the same on POSIX and
// on Windows: files opened by name in binary mode, read and written through
// handles, the console, and the system's descriptions of its error codes.
#include <cstddef>
#include <cstdint>

#include "formats/mesh_line_reader.h"
#include "formats/terrain_mesh_writer.h"

namespace objmap {

// Opens name for reading. Returns 0 and the handle, or the error code: a
// directory gives EISDIR and a file that can't be rewound (a pipe) ESPIPE.
int open_input_file(const char* name, int* handle);

// Whether name leads, through any links, to the file open as handle: the
// same device and inode, or on Windows the same volume and file index.
// False when name doesn't exist or can't be looked up.
bool is_same_file(const char* name, int handle);

// Creates name for writing, or empties it. Returns 0 and the handle, or the
// error code (EISDIR for a directory on every platform).
int create_output_file(const char* name, int* handle);

// Closes a handle; returns 0 or the error code.
int close_file(int handle);

// The size of an open file in bytes; returns 0 or the error code.
int measure_file(int handle, std::uint64_t* size);

// How many CPUs this process may run on (its affinity mask); at least 1.
int count_usable_cpus();

// Reading from and rewinding an open input handle, and positioned reads of it
// from any thread; context points to the handle.
byte_source file_byte_source(int* handle);

// Writing all bytes to an open output handle; context points to the handle.
byte_sink file_byte_sink(int* handle);

// The system's description of an error code, such as "No such file or directory".
const char* describe_error(int error);

// The POSIX null device, which holds the place of a closed console stream.
constexpr char null_device_name[] = "/dev/null";

// Opens each of standard input, output and error that isn't open on the null
// device, so no file opened later takes its number and what is written to it
// is lost. Returns 0 or the error code of opening the null device.
int hold_console_streams();

// Puts standard output and standard error in binary mode where the platform
// has a text mode, so the console gets the same bytes everywhere; where a
// closed pipe would raise a signal, a failed console write is only lost.
void prepare_console();

// Writes to standard output (stream 1) or standard error (stream 2) at once.
void write_console(int stream, const char* text, std::size_t length);

// Reads and discards one line of standard input; returns at once at its end or on an error.
void discard_input_line();

}  // namespace objmap
