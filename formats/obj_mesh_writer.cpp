/*
 * Builds OBJ and MTL lines directly in the output's buffer. A writer first reserves room for the
 * longest line, then appends its fields without further bounds checks, and last adds the line
 * feed, which is also when the bytes start to count as used. Once output->error is set, reserving
 * gives nullptr and nothing more is added.
 */
#include "formats/obj_mesh_writer.h"

#include <cstring>
#include <initializer_list>
#include <limits>

#include "numbers/number_format.h"

namespace objmap {

namespace {

// Names and texts beyond this are cut: a line stays below longest_obj_line.
constexpr std::size_t longest_name = 128;

// Makes room for one line; returns where it goes, or nullptr after a failed write.
char* reserve_line(mesh_output* output) {
    // Flushing happens only here, between lines, so a line under construction never moves or gets
    // split.
    if (output->capacity - output->used < longest_obj_line && !flush_mesh_output(output)) return nullptr;
    if (output->error != 0) return nullptr;
    return output->buffer + output->used;
}

void finish_line(mesh_output* output, char* end) {
    *end = '\n';
    output->used = static_cast<std::size_t>(end + 1 - output->buffer);
}

char* append(char* out, const char* text, std::size_t length) {
    std::memcpy(out, text, length);
    return out + length;
}

// A byte's share of 255 as "0.dddd" or "1.0000", rounded half up.
char* append_fraction(char* out, std::uint8_t byte) {
    // Doubling both sides keeps the half in whole numbers: 128 gives 2560255 / 510 = 5020, written
    // "0.5020", and 255 gives 10000, written "1.0000".
    const unsigned ten_thousandths = (byte * 20000u + 255u) / 510u;
    *out++ = static_cast<char>('0' + ten_thousandths / 10000);
    *out++ = '.';
    for (unsigned scale = 1000; scale > 0; scale /= 10) *out++ = static_cast<char>('0' + ten_thousandths / scale % 10);
    return out;
}

}  // namespace

void write_obj_text_line(mesh_output* output, const char* text, std::size_t length) {
    char* out = reserve_line(output);
    if (out == nullptr) return;
    finish_line(output, append(out, text, length < longest_name ? length : longest_name));
}

void write_obj_vertex_line(mesh_output* output, const char* const* text, const std::uint8_t* length) {
    char* out = reserve_line(output);
    if (out == nullptr) return;
    *out++ = 'v';
    for (int i = 0; i < 3; ++i) {
        *out++ = ' ';
        out = append(out, text[i], length[i]);
    }
    finish_line(output, out);
}

void write_obj_material_line(mesh_output* output, const char* name, std::size_t length) {
    char* out = reserve_line(output);
    if (out == nullptr) return;
    out = append(out, "usemtl ", 7);
    finish_line(output, append(out, name, length < longest_name ? length : longest_name));
}

// Whether some corner number reads back as this 0-based index. From -1 up the corner is index + 1,
// which the largest value has no room for; below -1 it is index - vertex_count, which must not
// pass the smallest value.
bool has_obj_corner(std::int64_t index, std::int64_t vertex_count) {
    if (index >= -1) return index < std::numeric_limits<std::int64_t>::max();
    return index >= std::numeric_limits<std::int64_t>::min() + vertex_count;
}

// Writes the leading corners that can be expressed and leaves out the rest, which a reader then
// keeps from the face before. That works only if those equal held; otherwise it returns false
// before anything is written.
bool write_obj_face_line(mesh_output* output, const map_face& face, std::int64_t vertex_count,
                         const std::int64_t* held) {
    int supplied = 0;
    while (supplied < 3 && has_obj_corner(face.index[supplied], vertex_count)) ++supplied;
    for (int i = supplied; i < 3; ++i) {
        if (face.index[i] != held[i]) return false;
    }
    char* out = reserve_line(output);
    if (out == nullptr) return true;  // the failed write is the output's
    *out++ = 'f';
    for (int i = 0; i < supplied; ++i) {
        *out++ = ' ';
        const std::int64_t index = face.index[i];
        // Only a relative corner reads back below -1: with 4 vertices, index -3 is written as -7.
        if (index < -1) {
            out = format_integer(index - vertex_count, out);
            continue;
        }
        if (index == -1) {
            *out++ = '0';
            continue;
        }
        // One added to the digits as they stand: 9s carry, and all 9s take a 1 before them.
        char* digits = out;
        out = append(out, face.index_text[i], face.index_length[i]);
        // From the last digit back: "199" becomes "200", and "99" turns to "00" and then "100".
        char* p = out;
        while (p > digits && p[-1] == '9') *--p = '0';
        if (p > digits) {
            ++p[-1];
        } else {
            std::memmove(digits + 1, digits, static_cast<std::size_t>(out - digits));
            *digits = '1';
            ++out;
        }
    }
    finish_line(output, out);
    return true;
}

void write_mtl_material(mesh_output* output, const char* name, std::size_t length, std::uint8_t red,
                        std::uint8_t green, std::uint8_t blue) {
    char* out = reserve_line(output);
    if (out == nullptr) return;
    out = append(out, "newmtl ", 7);
    // Cut at the same length as in a usemtl line, so a long name still matches there.
    finish_line(output, append(out, name, length < longest_name ? length : longest_name));
    out = reserve_line(output);
    if (out == nullptr) return;
    out = append(out, "Kd", 2);
    for (const std::uint8_t byte : {red, green, blue}) {
        *out++ = ' ';
        out = append_fraction(out, byte);
    }
    finish_line(output, out);
}

}  // namespace objmap
