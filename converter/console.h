#pragma once
// The run's console texts, through a record that the real run points at the
// standard streams and the fuzzer at memory.
#include <cstddef>
#include <cstdint>

namespace objmap {

struct console {
    void* context = nullptr;
    // Shows text on standard output, after the text before it; it may be
    // gathered and shown in blocks.
    void (*write_output)(void* context, const char* text, std::size_t length) = nullptr;
    // Shows text on standard error at once, after all text on standard output.
    void (*write_error)(void* context, const char* text, std::size_t length) = nullptr;
    // Shows what standard output has gathered; nullptr where nothing waits.
    void (*show_output)(void* context) = nullptr;
};

// "OBJ to map.txt converter" and the instructions, on standard output, shown
// before the counting starts.
void show_banner(const console& out);

// "processing N vertices and M faces\n" on standard output, shown before
// the translating starts.
void show_counts(const console& out, std::int64_t vertex_count, std::int64_t face_count);

// "material unknown: " and the line as held (its line feed too, when it has
// one), on standard output.
void show_unknown_material(const console& out, const char* line_text, std::size_t length, bool line_feed);

// The file's name, ": ", the description and a line feed, on standard error.
void report_file_error(const console& out, const char* file_name, const char* description);

// "\n\t.....[enter]....." on standard output, with no line feed of its own,
// shown before the run waits for an answer.
void show_enter_prompt(const console& out);

}  // namespace objmap
