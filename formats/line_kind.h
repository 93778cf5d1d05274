#pragma once
// Telling what a line of the mesh input file is.
#include "formats/mesh_line_reader.h"
#include "numbers/text_scan.h"

namespace objmap {

enum class line_kind { vertex, face, material, other };

// From the first two characters alone: vertex when the first is 'v' and the
// second is not an ASCII letter ("v 1 2 3", "v1 2 3", a bare "v"; not "vt",
// "vn", "vp"), face likewise with 'f', else other. Never material.
line_kind classify_line_start(const mesh_line& line);

// classify_line_start's vertex or face, told from the first two bytes of a
// line where it stands in a buffer that holds its line feed (text[1] is at
// most that feed).
inline bool starts_vertex_or_face(const char* text) {
    return (text[0] == 'v' || text[0] == 'f') && !is_ascii_letter(text[1]);
}

// As classify_line_start, but a line that is neither vertex nor face and whose
// visible text contains "usemtl" anywhere is a material line.
line_kind classify_line(const mesh_line& line);

}  // namespace objmap
