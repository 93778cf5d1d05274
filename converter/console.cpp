/*
 * Puts together the run's console texts and passes them to the callbacks of the console record. A
 * text with a number, name or input line in it is built in a fixed local buffer and handed over in
 * a single call. Where the run is about to be busy or to wait, the text is followed by a request
 * to show what has been gathered.
 */
#include "converter/console.h"

#include <cstring>
#include <initializer_list>

#include "numbers/number_format.h"

namespace objmap {

namespace {

void write_text(const console& out, const char* text) {
    // Unlike show_output, write_output is called without a null check, so a record has to set it.
    out.write_output(out.context, text, std::strlen(text));
}

// Before a pass that takes a while: a person sees what is done so far.
void show_output_now(const console& out) {
    if (out.show_output != nullptr) out.show_output(out.context);
}

}  // namespace

void show_banner(const console& out) {
    write_text(out,
               "OBJ to map.txt converter\n\n"
               "-* export map.obj as a triangulated mesh\n"
               "-* make sure map.obj exists in the current directory\n\n"
               "Good luck!\n\n");
    show_output_now(out);
}

void show_counts(const console& out, std::int64_t vertex_count, std::int64_t face_count) {
    // Built in one piece so the line reaches the console whole.
    char text[96];
    // end is where the next piece goes. The fixed words take 32 characters and two 64-bit numbers
    // at most 20 each, so 72 of the 96 are the most used.
    char* end = text;
    const auto append = [&end](const char* part) {
        const std::size_t length = std::strlen(part);
        std::memcpy(end, part, length);
        end += length;
    };
    append("processing ");
    end = format_integer(vertex_count, end);
    append(" vertices and ");
    end = format_integer(face_count, end);
    append(" faces\n");
    out.write_output(out.context, text, static_cast<std::size_t>(end - text));
    show_output_now(out);
}

void show_unknown_material(const console& out, const char* line_text, std::size_t length, bool line_feed) {
    char text[32 + 1024 + 1];
    const char prefix[] = "material unknown: ";
    const std::size_t prefix_length = sizeof prefix - 1;
    std::memcpy(text, prefix, prefix_length);
    // A longer line is cut: 18 bytes of prefix, 1024 of line and a line feed make 1043, within the
    // 1057 of text.
    if (length > 1024) length = 1024;
    std::memcpy(text + prefix_length, line_text, length);
    length += prefix_length;
    if (line_feed) text[length++] = '\n';
    out.write_output(out.context, text, length);
}

void report_file_error(const console& out, const char* file_name, const char* description) {
    char text[512];
    std::size_t length = 0;
    for (const char* part : {file_name, ": ", description, "\n"}) {
        std::size_t part_length = std::strlen(part);
        // A part gets at most the room that is left, 0 once text is full, so length never passes
        // 512.
        if (part_length > sizeof text - length) part_length = sizeof text - length;
        std::memcpy(text + length, part, part_length);
        length += part_length;
    }
    out.write_error(out.context, text, length);
}

void show_enter_prompt(const console& out) {
    write_text(out, "\n\t.....[enter].....");
    show_output_now(out);
}

}  // namespace objmap
