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

}  // namespace objmap
