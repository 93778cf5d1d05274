#pragma once
// Writing an OBJ mesh and its material library, every line ended by a line
// feed, through the terrain mesh writer's buffer of the caller's.
#include <cstddef>
#include <cstdint>

#include "formats/terrain_mesh_reader.h"
#include "formats/terrain_mesh_writer.h"

namespace objmap {

// The longest line these write, with room to spare; the buffer must hold at
// least this much, and a name or text is cut to leave room for the rest.
constexpr std::size_t longest_obj_line = 192;

// The text as it stands, then a line feed: a comment, "mtllib ...".
void write_obj_text_line(mesh_output* output, const char* text, std::size_t length);

// "v x y z": the three texts as they stand.
void write_obj_vertex_line(mesh_output* output, const char* const* text, const std::uint8_t* length);

// "usemtl name".
void write_obj_material_line(mesh_output* output, const char* name, std::size_t length);

// Whether some 64-bit corner of a face line after vertex_count vertex lines
// is taken back as index.
bool has_obj_corner(std::int64_t index, std::int64_t vertex_count);

// The index a face line takes where it supplies none before any face line
// (held_face's start).
constexpr std::int64_t index_held_at_start = -1;

// "f a b c": the face line that the OBJ reader takes back as the record's
// three 0-based indices, after vertex_count vertex lines. Each corner is the
// index + 1 from -1 up (the index's digits with one added), else the relative
// index - vertex_count. An index that no corner gives (one held from a face
// line of fewer vertices before) is left to the reader's held indices, those
// of the last face record: the line then stops before its corner, when that
// one and all after it are the held ones. False, writing nothing, when that
// can't be.
bool write_obj_face_line(mesh_output* output, const map_face& face, std::int64_t vertex_count,
                         const std::int64_t* held);

// In the material library: "newmtl name", then "Kd r g b" with each of the
// colour's 0-255 bytes as a fraction of 255 with four decimals.
void write_mtl_material(mesh_output* output, const char* name, std::size_t length, std::uint8_t red,
                        std::uint8_t green, std::uint8_t blue);

}  // namespace objmap
