/*
 * Matches the arguments against two exact flags and holds the usage text as one constant string.
 */
#include "reverse/reverse_options.h"

namespace objmap {

bool read_reverse_options(int count, const char* const* arguments, reverse_options* options, std::string* error) {
    // The loop goes on after a flag, so both can be set and repeats do no harm. It stops at the
    // first unknown argument, leaving flags already read set; no arguments at all succeed.
    for (int i = 0; i < count; ++i) {
        const std::string argument = arguments[i];
        if (argument == "--help") {
            options->help = true;
        } else if (argument == "--version") {
            options->version = true;
        } else {
            *error = "unknown option \"" + argument + "\"";
            return false;
        }
    }
    return true;
}

const char* reverse_help_text() {
    // The file names are spelled out in the literal, so renaming an output means editing this text
    // too.
    return "usage: objmap-reverse\n"
           "\n"
           "Run in the folder that holds map.txt: writes it back as an OBJ mesh,\n"
           "map-from-txt.obj, with its material library, map-from-txt.mtl, one\n"
           "material for each terrain code in objmap-preview's colour of it.\n"
           "objmap turns map-from-txt.obj, renamed map.obj, back into the same\n"
           "map.txt; what can't come back the same is listed. map.obj and map.txt\n"
           "are not touched.\n"
           "\n"
           "  --help       show this text\n"
           "  --version    show the version\n";
}

}  // namespace objmap
