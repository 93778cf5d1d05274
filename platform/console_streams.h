#pragma once
// Standard input, output and error as the system gives them. Standard
// output's text is gathered and written in blocks (one system call for many
// lines), and written out before anything goes to standard error and before
// standard input is read, so a person at one terminal sees everything in the
// order it was written. Use from one thread at a time.
#include <cstddef>

namespace objmap {

// The POSIX null device, which holds the place of a closed console stream.
constexpr char null_device_name[] = "/dev/null";

// Opens each of standard input, output and error that isn't open on the null
// device, so no file opened later takes its number and what is written to it
// is lost. Returns 0 or the error code of opening the null device.
int hold_console_streams();

// Puts standard output and standard error in binary mode where the system
// has a text mode, so the console gets the same bytes everywhere; where a
// closed pipe would raise a signal, a failed console write is only lost.
void prepare_console();

// Adds text to what standard output has gathered; a full block is written.
void write_standard_output(const char* text, std::size_t length);

// Writes what standard output has gathered.
void flush_standard_output();

// Writes what standard output has gathered, then text to standard error.
void write_standard_error(const char* text, std::size_t length);

// Writes what standard output has gathered, then reads and discards one line
// of standard input; returns at once at its end or on an error.
void discard_input_line();

}  // namespace objmap
