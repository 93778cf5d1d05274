#pragma once
// The whole run of objmap-preview in the current directory.

namespace objmap {

// Reads the arguments after the program's name; with --help or --version shows
// that text and returns 0; with a bad one shows the reason and the usage on
// standard error and returns status_bad_arguments. Else reads "map.obj" as the
// converter does, shows what it holds and what is wrong with it, writes the
// picture and the page beside it, shows the Enter prompt and waits for one line
// of standard input (or its end). Returns 0 when both were written, -1 when
// one couldn't be (or would be map.obj itself), -2 when map.obj couldn't be
// opened or read or changed while it was read.
int run_preview(int count, const char* const* arguments, const char* version);

}  // namespace objmap
