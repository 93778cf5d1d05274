#pragma once
// The usual vertex and face lines translated straight into their records:
// "v" and three short decimals, "f" and three plain indices, each after one
// space. Every other line, and every one of these the straight way can't be
// sure of, goes the exact way (mesh_line_parser and terrain_mesh_writer),
// which writes the same bytes.
#include "formats/mesh_line_reader.h"
#include "formats/mesh_records.h"
#include "formats/terrain_mesh_writer.h"
#include "formats/usual_face_line.h"

namespace objmap {

// A vertex line "v x y z" whose three coordinates are each an optional '-',
// one to four integer digits (no leading zero), '.' and one to seven
// decimals, one space apart, the last ending the line's numbers: writes its
// vertex record and holds the three texts, as parse_vertex_line and
// write_vertex_record would. False, having written and held nothing, for any
// other line, for a coordinate too near a halfway point between two
// hundredths, and after a failed write.
bool translate_usual_vertex_line(const mesh_line& line, held_vertex* vertex, mesh_output* output);

// A vertex line of translate_usual_vertex_line's shape, with one decimal or
// more, however near a halfway point its coordinates are: its x, y and z
// into value[0..2], each correctly rounded to single precision, as
// parse_vertex_values reads them, for a pass that wants their values. False,
// having stored nothing, for any other line, and for the rare coordinate
// whose rounding through a double can't be sure.
bool read_usual_vertex_line(const mesh_line& line, float* value);

}  // namespace objmap
