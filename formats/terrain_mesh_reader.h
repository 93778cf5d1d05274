#pragma once
// Reading the terrain mesh file back, one record at a time through one buffer
// of the caller's: count lines, vertex records and face records each exactly
// as the writer lays them out, and the counts held against the records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/mesh_records.h"
#include "platform/byte_source.h"

namespace objmap {

// Longer than any line the writer writes, CR LF included.
constexpr std::size_t longest_map_line = 256;
// The buffer must hold at least this much.
constexpr std::size_t minimum_map_input_capacity = longest_map_line;

enum map_value_kind : std::uint8_t {
    map_value_plain,      // read as a vertex line's number, written as the same text again
    map_value_infinite,   // "1.#J" or "-1.#J"
    map_value_not_given,  // two decimals that no single-precision value is written as
};

struct map_vertex {
    const char* text[3] = {};  // in the reader's buffer, until the next read
    std::uint8_t length[3] = {};
    map_value_kind kind[3] = {};
};

struct map_face {
    terrain_code code = 0;
    std::int64_t index[3] = {};
    const char* index_text[3] = {};  // their digits, '-' first for a negative one, in the reader's buffer
    std::uint8_t index_length[3] = {};
};

enum map_record_kind { map_vertex_record, map_face_record, map_end, map_failed };

struct map_input {
    byte_source source;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t start = 0;  // the next line's first byte
    std::size_t end = 0;    // past the bytes read
    bool source_ended = false;
    std::int64_t line = 0;  // the line last read, 1-based
    std::int64_t vertex_count = 0;   // line 1's
    std::int64_t face_count = -1;    // the face count line's; -1 before it
    std::int64_t face_count_line = 0;
    std::int64_t vertex_records = 0;
    std::int64_t face_records = 0;
    bool ends_in_part = false;  // the source is a part followed by others: no checks at its end
    int error = 0;       // the system's code of a failed read
    std::string fault;   // what makes it no map.txt: "line N: ..."
};

// What the lines before a part of the file leave for it.
struct map_position {
    std::int64_t lines = 0;
    std::int64_t vertex_count = 0;
    std::int64_t face_count = -1;
    std::int64_t face_count_line = 0;
    std::int64_t vertex_records = 0;
    std::int64_t face_records = 0;
};

// What a part of the file holds, told by the shape of its lines alone: the
// position after it follows from the position before. For a map.txt that
// holds no fault it is exact; a part with a fault fails before any later
// part's translation counts.
struct map_part_survey {
    std::int64_t lines = 0;
    std::int64_t vertex_records = 0;
    std::int64_t face_records = 0;
    std::int64_t vertex_count = 0;       // line 1's, in the part that starts the file
    std::int64_t first_count = -1;       // the first count line's count after line 1, or -1 for none
    std::int64_t first_count_line = 0;   // its line in the part, 1-based
    bool has_face = false;
    map_face last_face;                  // the last face record's code and indices
};

// Sets up reading source through buffer (at least minimum_map_input_capacity).
void open_map_input(map_input* input, byte_source source, char* buffer, std::size_t capacity);

// Sets up reading a part of the file that starts at a line start, after
// lines that left position. Unless it is the last part, its end gives map_end
// with no count checked.
void open_map_part(map_input* input, byte_source source, char* buffer, std::size_t capacity,
                   const map_position& position, bool last);

// The part's lines [text, text + size), each ended by its LF but perhaps the
// last; starts_file when line 1 is its first.
map_part_survey survey_map_part(const char* text, std::size_t size, bool starts_file);

// The position after a part of that survey, from the position before it.
map_position advance_map_position(const map_position& before, const map_part_survey& part);

// Reads the next record into vertex or face. map_end once the last line is
// read and every count matches its records; map_failed with input->error
// (a read failed) or input->fault (the file is no map.txt) set. After
// map_end or map_failed it gives the same again.
map_record_kind read_map_record(map_input* input, map_vertex* vertex, map_face* face);

}  // namespace objmap
