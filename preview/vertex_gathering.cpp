#include "preview/vertex_gathering.h"

#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "converter/parallel/mesh_parts.h"
#include "converter/parallel/part_jobs.h"
#include "formats/byte_search.h"
#include "formats/line_kind.h"
#include "formats/mesh_line_parser.h"
#include "formats/usual_lines.h"

namespace objmap {

namespace {

// A comma with a digit on each side, as "1,5" where a decimal point is meant.
bool has_decimal_comma(const mesh_line& line) {
    for (std::size_t i = 1; i + 1 < line.length; ++i) {
        if (line.text[i] == ',' && line.text[i - 1] >= '0' && line.text[i - 1] <= '9' && line.text[i + 1] >= '0' &&
            line.text[i + 1] <= '9') {
            return true;
        }
    }
    return false;
}

// Where the input is known to hold no zero byte: a run of its positions, found
// by one search over all that the buffer holds from a line on, as text
// rarely holds one.
struct zero_free_run {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// Whether line, just read from input, may hold a zero byte; false when it lies in
// run, which is searched on from the line when it doesn't.
bool may_hold_zero(const mesh_input& input, const mesh_line& line, zero_free_run* run) {
    if (line.text < input.buffer || line.text + line.length > input.end) return true;
    const std::uint64_t at = input.buffer_position + static_cast<std::uint64_t>(line.text - input.buffer);
    if (at >= run->begin && at + line.length <= run->end) return false;
    const std::size_t buffered = static_cast<std::size_t>(input.end - line.text);
    const void* zero = std::memchr(line.text, 0, buffered);
    run->begin = at;
    run->end = at + (zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - line.text) : buffered);
    return at + line.length > run->end;
}

// What one part's reading leaves for the fix in file order.
struct part_vertices {
    std::int64_t carried[3] = {};  // its first vertex lines that take field i from before the part
    int fields_held = 0;           // the fields its lines supplied: its last vertex's others are those before it
    vertex_bounds bounds = empty_bounds();  // of the fields it supplied itself
    fault_list short_lines;                 // counted in the part
    std::int64_t decimal_comma_line = 0;    // counted in the part
    part_verdict verdict;
};

struct gathering_run {
    const byte_source* file = nullptr;
    const part_plan* plan = nullptr;
    mesh_survey* survey = nullptr;
    gathered_vertices* vertices = nullptr;
    std::vector<part_vertices> parts;
};

// Notes for the survey the lines of a part where the counting found no vertex
// line, as most meshes' face lines are: where a read buffered lines with no
// zero byte among them, a vertex or face line is told by its first two bytes
// where it stands.
// Returns the vertex lines met (none unless map.obj changed); *faces tells
// whether a face line was.
std::int64_t note_part_without_vertices(mesh_input* input, bool starts_file, part_survey* noted, bool* faces) {
    std::int64_t line_number = 0;
    std::int64_t vertex_lines = 0;
    const auto take = [&](const mesh_line& line, bool may_hold_zero) {
        ++line_number;
        const line_kind kind = survey_line(line, line_number, may_hold_zero, starts_file && line_number == 1, noted);
        vertex_lines += kind == line_kind::vertex ? 1 : 0;
        *faces = *faces || kind == line_kind::face;
    };
    for (;;) {
        const char* begin;
        const char* end;
        if (take_buffered_lines(input, &begin, &end)) {
            const bool may_hold_zero = std::memchr(begin, 0, static_cast<std::size_t>(end - begin)) != nullptr;
            visit_lines(begin, end, [&](const char* text, const char* feed) {
                if (may_hold_zero || !starts_vertex_or_face(text) || (starts_file && line_number == 0)) {
                    take(line_before_feed(text, feed), may_hold_zero);
                    return true;
                }
                // A vertex or face line wants nothing more than its kind.
                ++line_number;
                if (text[0] == 'v') ++vertex_lines;
                else *faces = true;
                return true;
            });
            continue;
        }
        mesh_line line;
        if (!read_mesh_line(input, &line)) break;
        take(line, true);
    }
    noted->lines = line_number;
    return vertex_lines;
}

// Where a part's reading of its vertex lines stands between two lines.
struct vertex_reading {
    const mesh_input* input = nullptr;
    const part_note* counted = nullptr;
    part_survey* noted = nullptr;
    part_vertices* own = nullptr;
    bool starts_file = false;
    float* first = nullptr;  // the part's first vertex's place
    float* out = nullptr;    // the next vertex's place: the one before it holds the fields held
    std::int64_t seen = 0;
    std::int64_t line_number = 0;  // of the line at hand
    int fields_held = 0;           // fields past these are still those before the part
    vertex_bounds bounds = empty_bounds();
    bool faces_where_none = false;
    zero_free_run zero_free;
};

// Takes the vertex line read into held as the next vertex; supplied of its
// fields are its own.
void take_vertex(vertex_reading* reading, const float* held, int supplied) {
    if (supplied > reading->fields_held) reading->fields_held = supplied;
    for (int axis = 0; axis < 3; ++axis) {
        reading->out[axis] = held[axis];
        if (axis < reading->fields_held) widen_bounds(&reading->bounds, axis, held[axis]);
        else ++reading->own->carried[axis];
    }
    reading->out += 3;
    ++reading->seen;
}

// Any line the usual vertex line's straight way didn't take; false to stop.
// Out of line: the usual way's state stays in registers.
[[gnu::noinline]] bool take_other_line(vertex_reading* reading, const mesh_line& line) {
    const bool first_of_file = reading->starts_file && reading->line_number == 1;
    const bool zero = may_hold_zero(*reading->input, line, &reading->zero_free);
    const line_kind kind = survey_line(line, reading->line_number, zero, first_of_file, reading->noted);
    if (kind != line_kind::vertex) {
        reading->faces_where_none =
            reading->faces_where_none || (kind == line_kind::face && reading->counted->counts.face_records == 0);
        return true;
    }
    if (reading->seen == reading->counted->counts.vertex_lines) {
        ++reading->seen;  // more than counted: a changed file, and no room for it
        return false;
    }
    float held[3] = {0, 0, 0};
    if (reading->out != reading->first) std::memcpy(held, reading->out - 3, sizeof held);
    const int supplied = parse_vertex_values(line, held);
    if (supplied < 3) {
        part_vertices& own = *reading->own;
        note_fault(&own.short_lines, reading->line_number);
        if (own.decimal_comma_line == 0 && has_decimal_comma(line)) own.decimal_comma_line = reading->line_number;
    }
    take_vertex(reading, held, supplied);
    return true;
}

// Reads part index's vertices, and notes its lines for the survey.
bool gather_part(void* context, std::size_t index, char* buffer, std::size_t capacity) {
    auto* run = static_cast<gathering_run*>(context);
    const part_note& counted = run->survey->notes[index];
    part_survey& noted = run->survey->parts[index];
    part_vertices& own = run->parts[index];
    if (counted.counts.vertex_lines == 0 && counted.counts.other_lines == 0 && counted.counts.face_records > 0 &&
        !counted.input_ended && index != 0) {
        // Only face lines of corners' bytes, each one record, as most
        // meshes' face lines are: no zero byte, no material, nothing to note
        // but their number, and no need to read them here. The face pass
        // reads them, and judges them against the counting. The part where
        // the input ended is read, as a map.obj grown since may show there
        // only, and so is one without lines, which the face pass passes over.
        noted.lines = counted.counts.face_records;
        return true;
    }
    mesh_input input;
    part_cursor cursor;
    open_part(&input, &cursor, *run->file, buffer, capacity, index, run->plan->part_size,
              index + 1 == run->survey->parts_in_input);
    const bool at_line_start = opens_at_first_line(input, counted);
    // The face passes read only the parts where the counting found faces.
    if (counted.counts.vertex_lines == 0) {
        bool faces = false;
        const std::int64_t met = at_line_start ? note_part_without_vertices(&input, index == 0, &noted, &faces) : 0;
        const bool faces_where_none = faces && counted.counts.face_records == 0;
        own.verdict = judge_part(input, at_line_start, met == 0 && !faces_where_none);
        return true;
    }
    vertex_reading reading;
    reading.input = &input;
    reading.counted = &counted;
    reading.noted = &noted;
    reading.own = &own;
    reading.starts_file = index == 0;
    reading.first = run->vertices->coordinates.get() + 3 * counted.before.vertex_lines;
    reading.out = reading.first;
    // The usual way's own copies of what it changes, in registers: given
    // back to the reading before any other line, and taken again after it.
    float* out = reading.out;
    std::int64_t seen = 0;
    std::int64_t line_number = 0;
    vertex_bounds bounds = reading.bounds;
    const auto take_other = [&](const mesh_line& line) {
        reading.out = out;
        reading.seen = seen;
        reading.line_number = line_number;
        reading.bounds = bounds;
        const bool more = take_other_line(&reading, line);
        out = reading.out;
        seen = reading.seen;
        bounds = reading.bounds;
        return more;
    };
    // Line by line: walking the buffered lines a block at a time, as the
    // counting does, took a tenth longer here.
    bool more = at_line_start;
    mesh_line line;
    while (more && read_mesh_line(&input, &line)) {
        ++line_number;
        // The usual vertex line, "v" and three short decimals, where its
        // window is buffered: it holds no zero byte, supplies every field,
        // and the file's first line is looked at for UTF-16 the other way.
        const char* text = line.text;
        float values[3];
        if (has_line_window(input, line) && text[0] == 'v' && text[1] == ' ' && (index != 0 || line_number != 1) &&
            seen < counted.counts.vertex_lines && read_usual_vertex_line(line, values)) {
            for (int axis = 0; axis < 3; ++axis) {
                out[axis] = values[axis];
                widen_bounds_by_finite(&bounds, axis, values[axis]);
            }
            out += 3;
            ++seen;
            reading.fields_held = 3;
            continue;
        }
        more = take_other(line);
    }
    noted.lines = line_number;
    own.fields_held = reading.fields_held;
    own.bounds = bounds;
    own.verdict = judge_part(input, at_line_start, seen == counted.counts.vertex_lines && !reading.faces_where_none);
    return true;
}

// In file order: the fields each part's first vertex lines take from the last
// vertex line before the part (0 before any).
void fill_fields_from_before(gathering_run* run) {
    float before[3] = {0, 0, 0};
    vertex_bounds& bounds = run->vertices->bounds;
    for (std::size_t index = 0; index < run->survey->parts_in_input; ++index) {
        const part_note& counted = run->survey->notes[index];
        const part_vertices& own = run->parts[index];
        if (counted.counts.vertex_lines == 0) continue;
        append_faults(&run->vertices->short_lines, shift_fault_lines(own.short_lines, counted.lines_before));
        if (run->vertices->decimal_comma_line == 0 && own.decimal_comma_line != 0) {
            run->vertices->decimal_comma_line = counted.lines_before + own.decimal_comma_line;
        }
        float* first = run->vertices->coordinates.get() + 3 * counted.before.vertex_lines;
        for (int axis = 0; axis < 3; ++axis) {
            for (std::int64_t i = 0; i < own.carried[axis]; ++i) {
                first[3 * i + axis] = before[axis];
                widen_bounds(&bounds, axis, before[axis]);
            }
            widen_bounds(&bounds, axis, own.bounds.low[axis]);
            widen_bounds(&bounds, axis, own.bounds.high[axis]);
        }
        carry_fields_over(first + 3 * (counted.counts.vertex_lines - 1), own.fields_held, before);
    }
}

}  // namespace

bool gather_vertices(const byte_source& file, const part_plan& plan, mesh_survey* survey, gathered_vertices* vertices,
                     run_failure* failure) {
    const std::int64_t count = survey->vertex_lines;
    // Three floats a vertex must fit in memory's addresses, on 32-bit targets too.
    if (static_cast<std::uint64_t>(count) > std::numeric_limits<std::size_t>::max() / (3 * sizeof(float))) return false;
    vertices->coordinates.reset(new (std::nothrow) float[static_cast<std::size_t>(3 * count)]);
    if (vertices->coordinates == nullptr) return false;
    vertices->count = count;
    gathering_run run;
    run.file = &file;
    run.plan = &plan;
    run.survey = survey;
    run.vertices = vertices;
    run.parts.resize(survey->parts_in_input);
    run_part_jobs(survey->parts_in_input, reading_workers(plan), gather_part, &run);
    std::vector<part_verdict> verdicts;
    for (const part_vertices& part : run.parts) verdicts.push_back(part.verdict);
    *failure = first_failure(verdicts.data(), verdicts.size());
    if (failure->status != status_success) return true;
    settle_survey(survey);
    fill_fields_from_before(&run);
    return true;
}

}  // namespace objmap
