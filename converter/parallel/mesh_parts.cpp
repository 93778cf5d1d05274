#include "converter/parallel/mesh_parts.h"

namespace objmap {

namespace {

// Past its stop a part wants only the rest of its last line: a few lines' worth at a time.
constexpr std::size_t tail_read_size = 4 * (line_capacity + 2);

std::ptrdiff_t read_part(void* context, char* into, std::size_t size, int* error) {
    auto* cursor = static_cast<part_cursor*>(context);
    const std::uint64_t to_stop = cursor->position < cursor->stop ? cursor->stop - cursor->position : 0;
    // Up to the stop, the rest of the last line with it; the last part has no
    // stop to read to (its to_stop is as far as a position goes).
    const std::uint64_t wanted = to_stop <= no_stop_position - tail_read_size ? to_stop + tail_read_size : to_stop;
    if (wanted < size) size = static_cast<std::size_t>(wanted);
    const std::ptrdiff_t count = cursor->file.read_at(cursor->file.context, cursor->position, into, size, error);
    if (count > 0) cursor->position += static_cast<std::uint64_t>(count);
    return count;
}

// Where no line of part index starts any more; the last part has none.
std::uint64_t part_stop(std::size_t index, std::uint64_t part_size, bool last) {
    return last ? no_stop_position : (static_cast<std::uint64_t>(index) + 1) * part_size;
}

}  // namespace

std::size_t count_parts(std::uint64_t input_size, std::uint64_t part_size) {
    const std::uint64_t parts = input_size / part_size + (input_size % part_size != 0 ? 1 : 0);
    return parts > 0 ? static_cast<std::size_t>(parts) : 1;
}

// The part's first line start is the first place at or after its start where
// the byte before is a line feed.
void open_part(mesh_input* input, part_cursor* cursor, const byte_source& file, char* buffer, std::size_t capacity,
               std::size_t index, std::uint64_t part_size, bool last) {
    const std::uint64_t start = static_cast<std::uint64_t>(index) * part_size;
    const std::uint64_t stop = part_stop(index, part_size, last);
    if (start == 0 && stop == no_stop_position) {
        // The whole input, through the file's own reads from its first byte:
        // under Wine each positioned read is a round trip to its server.
        open_mesh_input(input, file, buffer, capacity);
        return;
    }
    const std::uint64_t position = start > 0 ? start - 1 : 0;
    cursor->file = file;
    cursor->position = position;
    cursor->stop = stop;
    byte_source source;
    source.context = cursor;
    source.read = read_part;
    open_mesh_input_at(input, source, buffer, capacity, position, stop);
    if (start > 0) skip_to_line_start(input);
}

void begin_part_note(const mesh_input& input, part_note* note) {
    note->first_line = mesh_input_position(input);
}

void end_part_note(const mesh_input& input, part_note* note) {
    note->input_ended = mesh_input_position(input) < input.stop_position;
    note->error = input.error;
}

bool opens_at_first_line(const mesh_input& input, const part_note& note) {
    return mesh_input_position(input) == note.first_line;
}

part_note count_part(mesh_input* input, bool notes_material) {
    part_note note;
    begin_part_note(*input, &note);
    constexpr terrain_code no_material = -1;  // no code the keyword table gives
    terrain_code code = no_material;
    note.counts = count_mesh_lines(input, notes_material ? &code : nullptr);
    note.has_material = code != no_material;
    note.last_code = code;
    end_part_note(*input, &note);
    return note;
}

part_verdict judge_part(const mesh_input& input, bool at_line_start, bool same_counts) {
    part_verdict verdict;
    verdict.read_error = input.error;
    verdict.changed = !at_line_start || !same_counts;
    return verdict;
}

run_failure verdict_failure(const part_verdict& verdict) {
    if (verdict.read_error != 0) return input_failure(verdict.read_error);
    if (verdict.changed) return changed_input();
    return run_failure();
}

run_failure first_failure(const part_verdict* verdicts, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const run_failure failure = verdict_failure(verdicts[i]);
        if (failure.status != status_success) return failure;
    }
    return run_failure();
}

parts_total settle_parts(std::vector<part_note>* notes) {
    parts_total total;
    terrain_code code = initial_terrain_code;
    for (part_note& note : *notes) {
        note.before = total.counts;
        note.lines_before = total.lines;
        note.code_before = code;
        total.counts.vertex_lines += note.counts.vertex_lines;
        total.counts.face_records += note.counts.face_records;
        total.lines += note.lines;
        if (note.has_material) code = note.last_code;
        ++total.parts;
        if (note.input_ended) {
            total.error = note.error;
            break;
        }
    }
    return total;
}

}  // namespace objmap
