#pragma once
// Terrain codes from OBJ material names.
#include "converter/console.h"
#include "formats/mesh_line_reader.h"
#include "formats/mesh_records.h"

namespace objmap {

// The code of a material line: the first keyword of the built-in table found
// anywhere in the line's visible text ("deep_ocean" 15, "ocean" 0, ...,
// "ford" 7). With no keyword, shows "material unknown: " and the line on
// standard output and gives 0.
terrain_code classify_material(const mesh_line& line, const console& out);

// No keyword of the table: a code that no material line is given.
constexpr terrain_code no_terrain_keyword = -1;

// The code of a material line as classify_material gives it, but showing
// nothing: no_terrain_keyword when the line holds no keyword.
terrain_code find_terrain_code(const mesh_line& line);

// The code a material line without a keyword gets.
constexpr terrain_code unknown_material_code = 0;

// Codes run from 0 to this.
constexpr terrain_code highest_terrain_code = 15;

// The keywords that give code, in the table's order: the first `capacity` of
// them go to keywords. Returns how many there are (0 for a code no keyword gives).
int list_terrain_keywords(terrain_code code, const char** keywords, int capacity);

// The first keyword of the table that gives exactly code when it is the only
// word of a material line: it holds no keyword that stands before it with
// another code. nullptr for a code that no keyword gives.
const char* keyword_of_code(terrain_code code);

}  // namespace objmap
