#pragma once
// objmap-reverse's command line: none is needed.
#include <string>

namespace objmap {

struct reverse_options {
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program's name: "--help", "--version". False,
// with the message in *error, for anything else.
bool read_reverse_options(int count, const char* const* arguments, reverse_options* options, std::string* error);

// The usage line and what the program and each option do.
const char* reverse_help_text();

}  // namespace objmap
