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

// "f a b c": the face line that the OBJ reader takes back as the record's
// three 0-based indices, after vertex_count vertex lines. Each corner is the
// index + 1 from -1 up (the index's digits with one added), else the relative
// index - vertex_count. False, writing nothing, when no 64-bit corner gives
// an index.
bool write_obj_face_line(mesh_output* output, const map_face& face, std::int64_t vertex_count);

// In the material library: "newmtl name", then "Kd r g b" with each of the
// colour's 0-255 bytes as a fraction of 255 with four decimals.
void write_mtl_material(mesh_output* output, const char* name, std::size_t length, std::uint8_t red,
                        std::uint8_t green, std::uint8_t blue);

}  // namespace objmap
