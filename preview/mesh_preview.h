#pragma once
// The preview's passes in order, over an input the caller has opened: the
// survey, the vertices, and the faces read once for how they face, their
// normals, their faults and the picture.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/run_outcome.h"
#include "formats/mesh_line_reader.h"
#include "preview/face_drawing.h"
#include "preview/mesh_survey.h"
#include "preview/picture_view.h"

namespace objmap {

// The file names the preview writes beside map.obj.
constexpr char picture_file_name[] = "map-preview.png";
constexpr char page_file_name[] = "map-preview.html";

struct mesh_preview {
    mesh_survey survey;
    mesh_faults faults;
    std::int64_t vertex_count = 0;
    fault_list short_vertex_lines;        // vertex lines that supply fewer than three numbers
    std::int64_t decimal_comma_line = 0;  // the first of them with a comma between digits, or 0
    picture_view view;
    std::vector<std::uint8_t> pixels;  // red, green and blue, rows from the top
    run_failure failure;  // as the converter reports it; status_success for none
};

// The triangles make_mesh_preview keeps for drawing, at most, when it is
// given no number: four a pixel, and 8 Mi in all (16 bytes each).
constexpr std::int64_t kept_by_picture = -1;

// Previews file (input_size bytes) in the parts of plan on its workers, read
// as the conversion reads them: the picture's long side long_side pixels, framing
// the mesh's bulk (its stray vertices left out), seen along up (0, 1, 2 for
// x, y, z), or along the axis choose_up_axis gives when up is -1; shaded
// smoothly, or each triangle flat when flat is true. Any plan gives the same
// preview. The triangles that reach a pixel centre are kept from the
// one reading of the face lines to be drawn once their corners' normals are
// known, up to kept_limit of them; beyond, the face lines are read again to
// draw, with the same picture. Up to large_limit large triangles are ranked
// to be drawn highest first, the rest drawn as read. On a failure preview->failure's status is -2
// (map.obj couldn't be read or changed, or its vertices don't fit in memory)
// or -1 (no memory for the picture).
void make_mesh_preview(const byte_source& file, std::uint64_t input_size, int long_side, int up, bool flat,
                       const part_plan& plan, mesh_preview* preview, std::int64_t kept_limit = kept_by_picture,
                       std::int64_t large_limit = ranked_large_limit);

}  // namespace objmap
