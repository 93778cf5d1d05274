#pragma once
// Reading the mesh input file as lines, with its text rules applied here so
// every platform reads the same lines: CR LF reads as LF, a 0x1A byte ends the
// input, a UTF-8 byte order mark at the start is passed over, and a line keeps
// at most line_capacity characters.
#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"

namespace objmap {

// A position past every file: lines are read to the end of the input.
constexpr std::uint64_t no_stop_position = ~std::uint64_t{0};

// Characters a line keeps; the rest of a longer line is passed over.
constexpr std::size_t line_capacity = 1023;
// The input buffer must hold at least this much: a full line, its CR LF, and as much again.
constexpr std::size_t minimum_input_capacity = 4 * (line_capacity + 2);

// One line as read. It stays valid until the next read_mesh_line or rewind.
struct mesh_line {
    const char* text = nullptr;    // the kept characters, without the line feed and its CR
    std::size_t length = 0;        // at most line_capacity
    bool has_line_feed = false;    // false for a last line without one, and for a cut line
    // Numbers are read from text[0, number_end) only: a cut that splits a token
    // ends the readable part before that token.
    std::size_t number_end = 0;
};

struct mesh_input {
    byte_source source;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    char* next = nullptr;  // first unread byte
    char* end = nullptr;   // past the last byte in the buffer
    std::uint64_t buffer_position = 0;  // where buffer[0] stands in the input
    std::uint64_t stop_position = no_stop_position;  // no line that starts here or later is read
    bool source_done = false;  // end of file, a 0x1A byte or a read error reached
    bool at_start = true;      // the byte order mark check is still due
    bool skip_rest = false;    // the last line was cut: its rest is passed over first
    int error = 0;             // the system's code of a failed read or rewind, else 0
};

// Sets up reading from source through buffer (at least minimum_input_capacity bytes).
void open_mesh_input(mesh_input* input, byte_source source, char* buffer, std::size_t capacity);

// Sets up reading a part of the input from source, whose first byte stands at
// position: a byte order mark is looked for only at position 0, and no line
// that starts at stop_position or later is read.
void open_mesh_input_at(mesh_input* input, byte_source source, char* buffer, std::size_t capacity,
                        std::uint64_t position, std::uint64_t stop_position);

// Passes over the bytes up to and including the next line feed, but never to
// stop_position or beyond, so that reading goes on at the next line start.
void skip_to_line_start(mesh_input* input);

// Where the next unread byte stands in the input.
std::uint64_t mesh_input_position(const mesh_input& input);

// Reads the next line; false at the end of the input, on a read error
// (input->error), or at stop_position.
bool read_mesh_line(mesh_input* input, mesh_line* line);

// Goes back to the first byte for another pass; false with input->error set on failure.
bool rewind_mesh_input(mesh_input* input);

// The part of the line that its text is seen as: up to its first zero byte.
std::size_t visible_length(const mesh_line& line);

}  // namespace objmap
