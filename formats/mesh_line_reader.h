#pragma once
// Reading the mesh input file as lines, with its text rules applied here so
// every platform reads the same lines: CR LF reads as LF, a 0x1A byte ends the
// input, a UTF-8 byte order mark at the start is passed over, and a line keeps
// at most line_capacity characters.
#include <cstddef>
#include <cstdint>

#include "formats/byte_search.h"
#include "platform/byte_source.h"

namespace objmap {

// A position past every file: lines are read to the end of the input.
constexpr std::uint64_t no_stop_position = ~std::uint64_t{0};

// Characters a line keeps; the rest of a longer line is passed over.
constexpr std::size_t line_capacity = 1023;
// Bytes that decide one line: its kept characters, a CR and the LF after them.
constexpr std::size_t line_window = line_capacity + 2;
// The input buffer must hold at least this much: a full line, its CR LF, and as much again.
constexpr std::size_t minimum_input_capacity = 4 * line_window;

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
    // A line that starts before this has its whole window buffered and starts
    // before stop_position, and no byte order mark or cut line's rest is due:
    // read_mesh_line takes it in place, without a call. buffer when none does.
    const char* quick_end = nullptr;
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

// line_before_feed for a line too long to keep: cut.
mesh_line cut_line_before_feed(const char* text);

// The line whose text starts at text and whose line feed is at feed: a CR
// before the feed is dropped, and a line too long to keep is cut.
inline mesh_line line_before_feed(const char* text, const char* feed) {
    std::size_t length = static_cast<std::size_t>(feed - text);
    if (length > 0 && feed[-1] == '\r') --length;
    // The line feed takes one of the line's places too.
    if (length >= line_capacity) return cut_line_before_feed(text);
    mesh_line line;
    line.text = text;
    line.length = length;
    line.has_line_feed = true;
    line.number_end = length;
    return line;
}

// read_mesh_line for every line that doesn't start before input->quick_end:
// refills the buffer, skips a byte order mark or a cut line's rest, and ends
// at the end of the input or the stop.
bool read_mesh_line_at_edge(mesh_input* input, mesh_line* line);

// Reads the next line; false at the end of the input, on a read error
// (input->error), or at stop_position. The usual line, short and wholly
// buffered, is taken inline where it stands.
inline bool read_mesh_line(mesh_input* input, mesh_line* line) {
    const char* text = input->next;
    if (text < input->quick_end) {
        const char* feed = find_byte(text, line_window, '\n');
        if (feed != nullptr) {
            *line = line_before_feed(text, feed);
            input->next += feed + 1 - text;
            return true;
        }
    }
    return read_mesh_line_at_edge(input, line);
}

// Whether the line just read has its whole window buffered from its start,
// as every line of take_buffered_lines has: the straight ways may read it.
inline bool has_line_window(const mesh_input& input, const mesh_line& line) {
    return line.text >= input.buffer && line.text < input.quick_end;
}

// The whole lines buffered from where the input stands, for a pass that
// looks at many lines at once: [*begin, *end) ends right after a line feed,
// and every line in it is one that read_mesh_line would give in turn (through
// line_before_feed), with line_window bytes buffered from its start on. False
// when there is none; else the input goes on after them.
bool take_buffered_lines(mesh_input* input, const char** begin, const char** end);

// Goes back to the first byte for another pass; false with input->error set on failure.
bool rewind_mesh_input(mesh_input* input);

// The part of the line that its text is seen as: up to its first zero byte.
std::size_t visible_length(const mesh_line& line);

}  // namespace objmap
