#pragma once
// objmap-reverse's pass: map.txt read record by record and written back as an
// OBJ mesh in its own order, noting what objmap would not turn back into the
// same map.txt; and the material library of the codes it met.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/mesh_records.h"
#include "formats/obj_mesh_writer.h"
#include "formats/terrain_mesh_reader.h"
#include "formats/terrain_mesh_writer.h"
#include "platform/byte_sink.h"
#include "platform/byte_source.h"
#include "converter/fault_list.h"

namespace objmap {

// The face records of one terrain code.
struct code_use {
    terrain_code code = 0;
    fault_list faces;  // how many, and their first lines
};

struct map_reversal {
    int status = 0;     // status_success, status_input_failed or status_output_failed
    int error = 0;      // the system's code of the failed read or write, or
    std::string fault;  // what makes map.txt no map.txt: "line N: ..."
    std::int64_t vertex_records = 0;
    std::int64_t face_records = 0;
    std::vector<code_use> codes;  // every code met, lowest first
    fault_list outside;    // face records with an index below 0 or not below the vertex count
    fault_list infinite;   // vertex values "1.#J" or "-1.#J", written as 1e39
    fault_list not_given;  // vertex values that no single-precision value is written as
};

// The input buffer must hold at least minimum_map_input_capacity bytes and
// the output buffer longest_obj_line.
struct reversal_buffers {
    char* input = nullptr;
    std::size_t input_capacity = 0;
    char* output = nullptr;
    std::size_t output_capacity = 0;
};

// Reads map.txt from source and writes the OBJ mesh to obj: a comment, the
// "mtllib" line naming library, one vertex line a vertex record and one face
// line a face record in map.txt's order, with a "usemtl" line wherever the
// code changes. Stops at the first failure: a read or map.txt's fault
// (status_input_failed) or a write (status_output_failed).
void reverse_map(byte_source source, byte_sink obj, const char* library, const reversal_buffers& buffers,
                 map_reversal* reversal);

// What the face lines before a stretch of records leave for it.
struct reversal_carry {
    bool any_face = false;
    terrain_code code = 0;  // the last face record's, once there is one
    std::int64_t held[3] = {index_held_at_start, index_held_at_start, index_held_at_start};  // its indices
};

// The mesh's first lines: the comment and the "mtllib" line naming library.
void write_obj_start(mesh_output* output, const char* library);

// Translates input's records into output, as reverse_map does, from carry,
// which it leaves as the last face record sets it; notes into reversal and
// sets its status: the first failure, or success once output is flushed.
void translate_map_records(map_input* input, mesh_output* output, reversal_carry* carry, map_reversal* reversal);

// Adds what a later stretch of records noted to total, and takes its
// counts, status and failure.
void append_reversal(map_reversal* total, const map_reversal& later);

// A code's material: its keyword, or "code_N" for a code that no keyword
// gives (objmap gives such faces unknown_material_code).
std::string name_code_material(terrain_code code);

// The material library: a comment, then one material for each code met,
// its diffuse colour that of the code in the preview.
std::string make_material_library(const map_reversal& reversal);

}  // namespace objmap
