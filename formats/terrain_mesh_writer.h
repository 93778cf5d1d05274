#pragma once
// Writing the terrain mesh file: count lines, vertex records and face records,
// every line ended by CR LF, through one buffer of the caller's.
#include <cstddef>
#include <cstdint>

#include "formats/mesh_records.h"
#include "platform/byte_sink.h"

namespace objmap {

// The longest record, with room to spare; the buffer must hold at least this much.
constexpr std::size_t longest_record = 192;

struct mesh_output {
    byte_sink sink;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t used = 0;
    int error = 0;  // the system's code of the first failed write; later writes are dropped
};

// Sets up writing to sink through buffer (at least longest_record bytes).
void open_mesh_output(mesh_output* output, byte_sink sink, char* buffer, std::size_t capacity);

// "%d\r\n": a count line.
void write_count_line(mesh_output* output, std::int64_t count);

// "%.2f %.2f %.2f\r\n" of x, y and z: the held texts, by format_coordinate.
void write_vertex_record(mesh_output* output, const held_vertex& vertex);

// "  %d 0  3  %d  %d  %d\r\n": the terrain code, then the three 0-based indices.
void write_face_record(mesh_output* output, terrain_code code, const held_face& face);

// Where the next record goes, with room for longest_record bytes; nullptr
// after a failed write. The record counts once finish_record gives its end.
char* start_record(mesh_output* output);
// Ends the record started at start_record with CR LF at end.
inline void finish_record(mesh_output* output, char* end) {
    end[0] = '\r';
    end[1] = '\n';
    output->used = static_cast<std::size_t>(end + 2 - output->buffer);
}

// Writes out what the buffer holds; false when a write has failed (output->error).
bool flush_mesh_output(mesh_output* output);

}  // namespace objmap
