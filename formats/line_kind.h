#pragma once
// Telling what a line of the mesh input file is.
#include "formats/mesh_line_reader.h"

namespace objmap {

enum class line_kind { vertex, face, material, other };

// From the first two characters alone: vertex when the first is 'v' and the
// second is not an ASCII letter ("v 1 2 3", "v1 2 3", a bare "v"; not "vt",
// "vn", "vp"), face likewise with 'f', else other. Never material.
line_kind classify_line_start(const mesh_line& line);

// As classify_line_start, but a line that is neither vertex nor face and whose
// visible text contains "usemtl" anywhere is a material line.
line_kind classify_line(const mesh_line& line);

}  // namespace objmap
