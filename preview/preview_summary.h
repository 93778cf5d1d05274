#pragma once
// The preview's texts: what the mesh holds and what is wrong with it, as the
// console shows it and as the page's legend lists it.
#include <cstdint>
#include <string>

#include "preview/face_drawing.h"
#include "preview/mesh_survey.h"
#include "preview/picture_view.h"

namespace objmap {

// The keywords that give code, ", " between them; empty for a code that none gives.
std::string name_terrain_keywords(terrain_code code);

// The first lines of a fault list, ", " between them, and ", ..." when it kept
// fewer lines than it has.
std::string name_fault_lines(const fault_list& faults);

// The axis a view is seen from and its directions, such as "+y (+x to the right, -z to the top)".
std::string name_view(const picture_view& view);

// The decimal text of a number.
std::string number_text(std::int64_t value);

// The number and what it counts, one or many: "1 triangle", "2 triangles".
std::string count_of(std::int64_t count, const char* one, const char* many);

// The summary: vertices and triangles, triangles for each terrain code present
// with its keywords, the unknown materials with their triangles and first
// lines, and the triangles with an index outside the vertices, with two equal
// indices or with an infinite coordinate, each with the first lines that hold them.
std::string describe_mesh(const mesh_survey& survey, const mesh_faults& faults, std::int64_t vertex_count);

}  // namespace objmap
