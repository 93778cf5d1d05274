#include "formats/mesh_line_reader.h"

#include <cstring>

#include "formats/byte_search.h"
#include "numbers/text_scan.h"

namespace objmap {

namespace {

constexpr char end_of_input_byte = 0x1A;

// Reads more bytes until at least `wanted` are buffered or the source is done.
void fill_buffer(mesh_input* input, std::size_t wanted) {
    if (input->source_done) return;
    std::size_t available = static_cast<std::size_t>(input->end - input->next);
    if (available >= wanted) return;
    if (input->next != input->buffer) {
        input->buffer_position += static_cast<std::uint64_t>(input->next - input->buffer);
        std::memmove(input->buffer, input->next, available);
        input->next = input->buffer;
        input->end = input->buffer + available;
    }
    while (available < wanted && !input->source_done) {
        const std::size_t room = input->capacity - available;
        const std::ptrdiff_t count = input->source.read(input->source.context, input->end, room, &input->error);
        if (count <= 0) {
            input->source_done = true;
            break;
        }
        const char* marker = find_byte_in_block(input->end, static_cast<std::size_t>(count), end_of_input_byte);
        if (marker != nullptr) {
            input->end += marker - input->end;
            input->source_done = true;
        } else {
            input->end += count;
        }
        available = static_cast<std::size_t>(input->end - input->next);
    }
}

// Passes over the rest of a line, up to and including its line feed, but not
// to the stop position: a line that starts there is not this input's to read.
void skip_rest_of_line(mesh_input* input) {
    for (;;) {
        const std::uint64_t position = mesh_input_position(*input);
        if (position >= input->stop_position) return;
        std::size_t available = static_cast<std::size_t>(input->end - input->next);
        const std::uint64_t to_stop = input->stop_position - position;
        if (to_stop < available) available = static_cast<std::size_t>(to_stop);
        const char* feed = find_byte(input->next, available, '\n');
        if (feed != nullptr) {
            input->next += feed - input->next + 1;
            return;
        }
        input->next += available;
        if (input->source_done || available == to_stop) return;
        fill_buffer(input, line_window);
    }
}

void skip_byte_order_mark(mesh_input* input) {
    input->at_start = false;
    fill_buffer(input, line_window);
    if (input->end - input->next >= 3 && std::memcmp(input->next, "\xEF\xBB\xBF", 3) == 0) input->next += 3;
}

// Where number reading ends on a cut line: before the token that the cut splits.
std::size_t readable_end_of_cut_line(const char* text, char first_dropped) {
    std::size_t end = line_capacity;
    if (is_white_space(first_dropped)) return end;
    while (end > 0 && !is_white_space(text[end - 1])) --end;
    return end;
}

// The whole of read_mesh_line, for the lines its inline part leaves.
bool read_line_at_edge(mesh_input* input, mesh_line* line) {
    if (input->skip_rest) {
        input->skip_rest = false;
        skip_rest_of_line(input);
    }
    // The one check a part needs; the whole input's stop is never reached.
    if (mesh_input_position(*input) >= input->stop_position) return false;
    if (input->at_start) skip_byte_order_mark(input);
    // Refills only when a whole window is no longer buffered, one line in thousands.
    if (input->end - input->next < static_cast<std::ptrdiff_t>(line_window)) fill_buffer(input, line_window);
    const std::size_t available = static_cast<std::size_t>(input->end - input->next);
    if (available == 0) return false;

    const char* text = input->next;
    const std::size_t window = available < line_window ? available : line_window;
    const char* feed = find_byte(text, window, '\n');
    if (feed != nullptr) {
        *line = line_before_feed(text, feed);
        input->next += feed + 1 - text;
        return true;
    }
    line->text = text;
    line->has_line_feed = false;
    if (available <= line_capacity) {
        // The source is done: a last line without a line feed, its CR kept.
        line->length = available;
        line->number_end = available;
        input->next = input->end;
        return true;
    }
    // Longer than a line can be: cut. Its text stays in the buffer until the
    // next read passes over its rest, unless the input ends with it.
    line->length = line_capacity;
    line->number_end = readable_end_of_cut_line(text, text[line_capacity]);
    if (available < line_window) {
        input->next = input->end;
    } else {
        input->next += line_window;
        input->skip_rest = true;
    }
    return true;
}

// Where lines stop being quick: a whole window must be buffered after a
// line's start, and the line must start before the stop.
void update_quick_end(mesh_input* input) {
    input->quick_end = input->buffer;
    if (input->skip_rest || input->at_start) return;
    const std::size_t buffered = static_cast<std::size_t>(input->end - input->buffer);
    if (buffered <= line_window) return;
    std::size_t limit = buffered - line_window;
    if (input->stop_position <= input->buffer_position) return;
    const std::uint64_t to_stop = input->stop_position - input->buffer_position;
    if (to_stop < limit) limit = static_cast<std::size_t>(to_stop);
    input->quick_end = input->buffer + limit;
}

}  // namespace

void open_mesh_input(mesh_input* input, byte_source source, char* buffer, std::size_t capacity) {
    open_mesh_input_at(input, source, buffer, capacity, 0, no_stop_position);
}

void open_mesh_input_at(mesh_input* input, byte_source source, char* buffer, std::size_t capacity,
                        std::uint64_t position, std::uint64_t stop_position) {
    *input = mesh_input{};
    input->source = source;
    input->buffer = buffer;
    input->capacity = capacity;
    input->next = buffer;
    input->end = buffer;
    input->buffer_position = position;
    input->stop_position = stop_position;
    input->at_start = position == 0;
    update_quick_end(input);
}

void skip_to_line_start(mesh_input* input) {
    input->skip_rest = false;
    input->at_start = false;  // a byte order mark counts only before the first line
    skip_rest_of_line(input);
    update_quick_end(input);
}

std::uint64_t mesh_input_position(const mesh_input& input) {
    return input.buffer_position + static_cast<std::uint64_t>(input.next - input.buffer);
}

mesh_line cut_line_before_feed(const char* text) {
    mesh_line line;
    line.text = text;
    line.length = line_capacity;
    line.number_end = readable_end_of_cut_line(text, text[line_capacity]);
    return line;
}

bool read_mesh_line_at_edge(mesh_input* input, mesh_line* line) {
    const bool read = read_line_at_edge(input, line);
    update_quick_end(input);
    return read;
}

bool take_buffered_lines(mesh_input* input, const char** begin, const char** end) {
    const char* first = input->next;
    if (first >= input->quick_end) return false;
    // Every line that starts before quick_end has its window buffered; the
    // span ends at the last line feed before it, so each of its lines does.
    const char* feed = find_last_byte(first, static_cast<std::size_t>(input->quick_end - first), '\n');
    if (feed == nullptr) return false;
    *begin = first;
    *end = feed + 1;
    input->next += feed + 1 - first;
    return true;
}

bool rewind_mesh_input(mesh_input* input) {
    input->next = input->buffer;
    input->end = input->buffer;
    input->buffer_position = 0;
    input->source_done = false;
    input->at_start = true;
    input->skip_rest = false;
    input->quick_end = input->buffer;
    if (!input->source.rewind(input->source.context, &input->error)) {
        input->source_done = true;
        return false;
    }
    return true;
}

std::size_t visible_length(const mesh_line& line) {
    const void* zero = std::memchr(line.text, '\0', line.length);
    return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - line.text) : line.length;
}

}  // namespace objmap
