#pragma once
// The two passes over the mesh input file and what lies between them, over an
// input, an output and a console that the caller has opened.
#include <cstdint>

#include "converter/console.h"
#include "formats/mesh_line_reader.h"
#include "formats/terrain_mesh_writer.h"

namespace objmap {

// Exit statuses of a run.
constexpr int status_success = 0;
constexpr int status_output_failed = -1;  // map.txt couldn't be created or written
constexpr int status_input_failed = -2;   // map.obj couldn't be opened or read, or changed

struct mesh_counts {
    std::int64_t vertex_lines = 0;
    std::int64_t face_records = 0;  // one a face line, n-2 for a polygon of n corners
};

// Counting pass: counts vertex lines and face records from where the input
// stands to its end. Parses nothing but the corners of face lines.
mesh_counts count_mesh_lines(mesh_input* input);

// Translating pass: a vertex record for every vertex line, face records for
// every face line (face_count as a count line ahead of the first), and the
// terrain code changed at every material line. Stops at the first failed write.
// Returns what it saw, for comparing with the counting pass.
mesh_counts translate_mesh(mesh_input* input, mesh_output* output, std::int64_t face_count, const console& out);

// Counts, shows the counts, rewinds, writes the vertex count line, translates
// and flushes. Reports a failed read, rewind or write, or an input that changed
// between the passes, on the console's error stream, and returns the status.
int convert_mesh(mesh_input* input, mesh_output* output, const console& out);

}  // namespace objmap
