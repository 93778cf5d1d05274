#pragma once
// The preview page: one HTML file that any browser opens, holding the picture
// (the PNG itself, in base64) and its legend.
#include <cstddef>
#include <cstdint>
#include <string>

#include "preview/face_drawing.h"
#include "preview/mesh_survey.h"
#include "preview/picture_view.h"

namespace objmap {

// The base64 text of data.
std::string encode_base64(const std::string& data);

// text with &, <, > and " as HTML writes them, and control characters as
// their visible symbols (a CR as U+240D).
std::string escape_html(const std::string& text);

// The page: the picture, how it is seen, a legend row for each terrain code
// present (its colour, code, keywords and triangles) and for each unknown
// material (the warning colour, its line, triangles and first line), and the
// summary's counts of faulty triangles.
std::string make_preview_page(const mesh_survey& survey, const mesh_faults& faults, std::int64_t vertex_count,
                              const picture_view& view, const std::string& png);

}  // namespace objmap
