#pragma once
// The preview's second pass: every vertex line's coordinates, read by the
// converter's parser in each part on every worker straight into one array at
// the vertex's place, and every line noted for the survey; then, in file
// order, the survey settled and the fields a part's first vertex lines take
// from the lines before it (a line that supplies fewer than three numbers
// keeps the rest as they were).
#include <cstdint>
#include <memory>

#include "converter/fault_list.h"
#include "preview/mesh_survey.h"
#include "preview/vertex_bounds.h"

namespace objmap {

struct gathered_vertices {
    std::int64_t count = 0;
    std::unique_ptr<float[]> coordinates;  // x, y and z of each vertex in turn
    vertex_bounds bounds = empty_bounds();  // widened by every coordinate in the vertices' order
    fault_list short_lines;              // vertex lines that supply fewer than three numbers
    std::int64_t decimal_comma_line = 0;  // the first of them with a comma between digits, or 0
};

// Reads the coordinates of survey's vertex lines from file's parts, as
// count_mesh counted them with plan, and settles the survey. False when there
// is no memory for them (vertices stays empty); else the pass's failure, if
// any, is in *failure.
bool gather_vertices(const byte_source& file, const part_plan& plan, mesh_survey* survey, gathered_vertices* vertices,
                     run_failure* failure);

}  // namespace objmap
