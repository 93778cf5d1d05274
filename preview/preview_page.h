#pragma once
// The preview page: one HTML file that any browser opens, holding the picture
// (the PNG itself, in base64) and its legend.
#include <cstddef>
#include <cstdint>
#include <string>

#include "preview/mesh_preview.h"

namespace objmap {

// The base64 text of data.
std::string encode_base64(const std::string& data);

// text with &, <, > and " as HTML writes them, and control characters as
// their visible symbols (a CR as U+240D).
std::string escape_html(const std::string& text);

// The page: the picture, how it is seen and how to read it; beside it (or
// below, in a narrow window) the legend, a row for each terrain code present
// (its colour, code, keywords, the map's materials that gave it with their
// triangles and first lines, the drawn and the faulty triangles) and one for
// the unknown materials, and the warnings in the console's words.
std::string make_preview_page(const mesh_preview& preview, const std::string& png);

}  // namespace objmap
