#pragma once
// The preview's texts: what the mesh holds and what is wrong with it, as the
// console shows it and as the page's legend lists it, in the same words.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/fault_list.h"
#include "preview/mesh_preview.h"

namespace objmap {

// The keywords that give code, ", " between them; empty for a code that none gives.
std::string name_terrain_keywords(terrain_code code);

// The axis a view is seen from and its directions, such as "+y (+x to the right, -z to the top)".
std::string name_view(const picture_view& view);

// A material line's name as the map maker gave it: the text after "usemtl"
// and its blanks, or the whole line when it holds no more.
std::string name_material(const material_use& material);

// One thing wrong with the mesh: what, how many and on which lines, and a
// hint on what to do. Those shown always say "none" when there are none.
struct mesh_warning {
    std::string what;
    fault_list faults;
    bool has_lines = true;  // faults.lines hold lines; else only the count (or nothing) says it
    std::string hint;       // a sentence after it, or empty
};

// The warnings in the order the console shows them: the faulty triangles'
// three kinds, then those present of: triangles before the first material
// line, short vertex lines, lines with a zero byte, stray vertices and the
// triangles that reach them, and no triangle to draw.
std::vector<mesh_warning> list_warnings(const mesh_preview& preview);

// The summary: vertices and triangles; for each terrain code present its
// keywords, triangles and faulty ones, and the materials that gave it; the
// unknown materials with their triangles and first lines; then the warnings,
// each with its count and the first lines that hold it.
std::string describe_mesh(const mesh_preview& preview);

}  // namespace objmap
