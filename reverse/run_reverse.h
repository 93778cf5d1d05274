#pragma once
// The whole run of objmap-reverse in the current directory.

namespace objmap {

// The mesh and its material library, in the current directory.
constexpr char reversed_mesh_name[] = "map-from-txt.obj";
constexpr char reversed_library_name[] = "map-from-txt.mtl";

// Reads the arguments after the program's name; with --help or --version shows
// that text and returns 0; with a bad one shows the reason and the usage on
// standard error and returns status_bad_arguments. Else reads "map.txt",
// writes the mesh and its library under temporary names and puts both in
// place, shows what map.txt holds and what would not come back the same,
// shows the Enter prompt and waits for one line of standard input (or its
// end). Returns 0 when both were written, -1 when one couldn't be (nothing
// is then left half-written), -2 when map.txt couldn't be read or is no
// map.txt (and nothing is written).
int run_reverse(int count, const char* const* arguments, const char* version);

}  // namespace objmap
