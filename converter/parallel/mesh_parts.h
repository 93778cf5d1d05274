#pragma once
// map.obj in parts: part i holds the lines that start in
// [i * part_size, (i + 1) * part_size), and the last part those up to the end
// of the input. Each part is read by the same line reader as the whole file,
// through positioned reads, and its counting notes what the parts after it
// need: its counts, its last material and whether the input ended in it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/mesh_passes.h"
#include "converter/run_outcome.h"
#include "formats/mesh_line_reader.h"

namespace objmap {

// What the counting pass found in one part, and what holds at its start.
struct part_note {
    std::uint64_t first_line = 0;  // where its first line starts, or where it ends when none does
    mesh_counts counts;            // its vertex lines and face records
    std::int64_t lines = 0;        // its lines, where the pass counts them (the conversion's doesn't)
    bool has_material = false;     // it holds a material line
    terrain_code last_code = 0;    // the code of its last one
    bool input_ended = false;      // the input ended in it: a 0x1A byte, the end of the file or a read error
    int error = 0;                 // the read error, else 0
    // Set by settle_parts: the counts, the lines and the terrain code of the parts before.
    mesh_counts before;
    std::int64_t lines_before = 0;
    terrain_code code_before = initial_terrain_code;
};

// Reading a part: positioned reads of the whole file from a position of its
// own, large up to the part's stop, small past it, where only the rest of the
// part's last line is wanted.
struct part_cursor {
    byte_source file;
    std::uint64_t position = 0;
    std::uint64_t stop = 0;
};

// How many parts an input of input_size bytes has (at least one).
std::size_t count_parts(std::uint64_t input_size, std::uint64_t part_size);

// Sets up input to read part index through cursor, from its first line
// start on, by positioned reads; an input in one part is read through the
// file's own reads, from where it stands (its first byte, after opening or
// rewinding). buffer holds at least minimum_input_capacity bytes. Both passes
// open a part so: the translating pass finds the line start the counting
// pass noted unless map.obj changed.
void open_part(mesh_input* input, part_cursor* cursor, const byte_source& file, char* buffer, std::size_t capacity,
               std::size_t index, std::uint64_t part_size, bool last);

// A part's counting starts with begin_part_note, right after open_part, and
// ends with end_part_note after its last line: where its first line starts,
// whether the input ended in it, and its read error.
void begin_part_note(const mesh_input& input, part_note* note);
void end_part_note(const mesh_input& input, part_note* note);

// Whether a later pass over a part opened where its counting found its first line.
bool opens_at_first_line(const mesh_input& input, const part_note& note);

// The counting pass over a part opened by open_part; the code of
// its last material line is noted only when parts after it want it.
part_note count_part(mesh_input* input, bool notes_material);

// What a later pass over a part found wrong against its counting: a read
// error, or a change of map.obj (the part's first line no longer where it
// was, or other counts).
struct part_verdict {
    int read_error = 0;
    bool changed = false;
};

// Judges a later pass over a part: at_line_start when it opened where the
// counting's first line started, same_counts when it saw what that counted.
part_verdict judge_part(const mesh_input& input, bool at_line_start, bool same_counts);

// The failure a verdict reports, a read error before a change: none
// (status_success) for a part read as it was counted.
run_failure verdict_failure(const part_verdict& verdict);

// The failure of the first of count verdicts, in file order, that has one,
// else none (status_success).
run_failure first_failure(const part_verdict* verdicts, std::size_t count);

// What the parts give together, up to the first in which the input ended.
struct parts_total {
    mesh_counts counts;
    std::int64_t lines = 0;
    std::size_t parts = 0;  // the parts that count: those after the end are none
    int error = 0;          // the read error of the last of them, else 0
};

// Sums the notes in file order, setting each one's `before`, `lines_before`
// and `code_before`: the code of the last material line before it, as the
// counting gave it, or initial_terrain_code before any.
parts_total settle_parts(std::vector<part_note>* notes);

}  // namespace objmap
