#pragma once
// Standard input, output and error as the system gives them.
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

// Writes to standard output (stream 1) or standard error (stream 2) at once.
void write_console(int stream, const char* text, std::size_t length);

// Reads and discards one line of standard input; returns at once at its end or on an error.
void discard_input_line();

}  // namespace objmap
