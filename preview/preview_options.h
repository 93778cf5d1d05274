#pragma once
// The preview's command line: none is needed; a few options change the picture.
#include <string>

namespace objmap {

constexpr int default_long_side = 1024;
constexpr int largest_long_side = 8192;

struct preview_options {
    int long_side = default_long_side;  // pixels of the picture's long side
    int up = -1;                        // the up axis (0, 1, 2 for x, y, z), or -1 to choose it
    bool flat = false;                  // each triangle shaded as one facet
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program's name: "--size N" (or "--size=N"),
// "--up x|y|z" (or "--up=x"), "--flat", "--help", "--version". False, with the message
// in *error, for anything else or a bad value.
bool read_preview_options(int count, const char* const* arguments, preview_options* options, std::string* error);

// The usage line and what each option does.
const char* preview_help_text();

}  // namespace objmap
