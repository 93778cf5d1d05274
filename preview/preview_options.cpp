/*
 * Turns the words of the command line into a filled preview_options or a message. One loop goes
 * from left to right: the plain flags are matched whole, then an option with a value is split at
 * its equals sign or takes the next argument, and a small reader checks the value before storing
 * it. A repeated option overwrites the earlier one. The first bad argument ends the reading, with
 * what came before it already stored.
 */
#include "preview/preview_options.h"


namespace objmap {

namespace {

// A whole number of up to five digits from 1 to largest_long_side.
bool read_long_side(const std::string& text, int* long_side) {
    // The limit of five characters keeps value at 99999 or less, so the sum below can't overflow
    // an int. Leading zeros count towards it: 00512 is read as 512, 000512 is refused.
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > largest_long_side) return false;
    *long_side = value;
    return true;
}

bool read_up_axis(const std::string& text, int* up) {
    // The letters x, y and z follow each other, so y gives 1 and z gives 2; capitals are refused.
    if (text.size() != 1 || text[0] < 'x' || text[0] > 'z') return false;
    *up = text[0] - 'x';
    return true;
}

}  // namespace

bool read_preview_options(int count, const char* const* arguments, preview_options* options, std::string* error) {
    for (int i = 0; i < count; ++i) {
        const std::string argument = arguments[i];
        if (argument == "--help") {
            options->help = true;
            continue;
        }
        if (argument == "--version") {
            options->version = true;
            continue;
        }
        if (argument == "--flat") {
            options->flat = true;
            continue;
        }
        std::string name = argument;
        std::string value;
        bool has_value = false;
        const std::size_t equals = argument.find('=');
        // The first equals sign splits the argument: --size=512 gives --size and 512. An empty
        // value, as in --size=, still counts as given, so the reader refuses it and the next
        // argument is not taken. --flat=1 ends as an unknown option.
        if (argument.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            has_value = true;
        }
        if (name != "--size" && name != "--up") {
            *error = "unknown option \"" + argument + "\"";
            return false;
        }
        if (!has_value) {
            if (i + 1 == count) {
                *error = name + " needs a value";
                return false;
            }
            // Stepping i here keeps the loop from reading the value as an option. Whatever follows
            // is taken, so --size --flat fails with --flat as the bad size.
            value = arguments[++i];
        }
        if (name == "--size" && !read_long_side(value, &options->long_side)) {
            *error = "--size takes a whole number of pixels from 1 to 8192, not \"" + value + "\"";
            return false;
        }
        if (name == "--up" && !read_up_axis(value, &options->up)) {
            *error = "--up takes x, y or z, not \"" + value + "\"";
            return false;
        }
    }
    return true;
}

const char* preview_help_text() {
    return "usage: objmap-preview [--size N] [--up x|y|z] [--flat]\n"
           "\n"
           "Run in the folder that holds map.obj: draws the mesh seen from above,\n"
           "each triangle in the colour of its terrain code, shaded smoothly by a\n"
           "light from the top left, into map-preview.png, and the picture with its\n"
           "legend into map-preview.html, and lists what the mesh holds and what\n"
           "is wrong with it. map.obj and map.txt are not touched.\n"
           "\n"
           "  --size N     the picture's long side in pixels, 1 to 8192 (1024)\n"
           "  --up x|y|z   the axis that points up (the one the triangles face\n"
           "               the most)\n"
           "  --flat       shade each triangle as one flat facet\n"
           "  --help       show this text\n"
           "  --version    show the version\n";
}

}  // namespace objmap
