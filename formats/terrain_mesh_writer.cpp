#include "formats/terrain_mesh_writer.h"

#include <cstring>

#include "numbers/number_format.h"

namespace objmap {

namespace {

char* write_text(const char* text, std::size_t length, char* out) {
    std::memcpy(out, text, length);
    return out + length;
}

}  // namespace

char* start_record(mesh_output* output) {
    if (output->capacity - output->used < longest_record && !flush_mesh_output(output)) return nullptr;
    if (output->error != 0) return nullptr;
    return output->buffer + output->used;
}

void open_mesh_output(mesh_output* output, byte_sink sink, char* buffer, std::size_t capacity) {
    *output = mesh_output{};
    output->sink = sink;
    output->buffer = buffer;
    output->capacity = capacity;
}

void write_count_line(mesh_output* output, std::int64_t count) {
    char* out = start_record(output);
    if (out == nullptr) return;
    finish_record(output, format_integer(count, out));
}

void write_vertex_record(mesh_output* output, const held_vertex& vertex) {
    char* out = start_record(output);
    if (out == nullptr) return;
    // Each text is copied whole, a fixed size the compiler copies without a
    // loop; longest_record leaves room for the bytes past the last one.
    static_assert(3 * (coordinate_text_capacity + 1) + 2 <= longest_record, "room for three whole texts");
    for (int i = 0; i < 3; ++i) {
        std::memcpy(out, vertex.text[i], coordinate_text_capacity);
        out += vertex.length[i];
        *out++ = ' ';
    }
    finish_record(output, out - 1);
}

void write_face_record(mesh_output* output, terrain_code code, const held_face& face) {
    char* out = start_record(output);
    if (out == nullptr) return;
    // Every code the keyword table gives has one or two digits: "  " and the
    // code and " 0  3" are then one small copy with the digits put in.
    if (code >= 0 && code < 10) {
        std::memcpy(out, "  0 0  3", 8);
        out[2] = static_cast<char>('0' + code);
        out += 8;
    } else if (code >= 10 && code < 100) {
        std::memcpy(out, "  00 0  3", 9);
        out[2] = static_cast<char>('0' + code / 10);
        out[3] = static_cast<char>('0' + code % 10);
        out += 9;
    } else {
        out = write_text("  ", 2, out);
        out = format_integer(code, out);
        out = write_text(" 0  3", 5, out);
    }
    // As the vertex record's texts: each copied whole, then passed by its length.
    static_assert(2 + integer_text_capacity + 5 + 3 * (2 + integer_text_capacity) + 2 <= longest_record, "room for three whole texts");
    for (const index_text& index : face.index) {
        out = write_text("  ", 2, out);
        std::memcpy(out, index.text, integer_text_capacity);
        out += index.length;
    }
    finish_record(output, out);
}

bool flush_mesh_output(mesh_output* output) {
    if (output->error != 0) return false;
    if (output->used == 0) return true;
    const bool written = output->sink.write(output->sink.context, output->buffer, output->used, &output->error);
    output->used = 0;
    return written;
}

}  // namespace objmap
