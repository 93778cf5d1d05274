#pragma once
// The preview's passes over map.obj in parts, as the conversion in parts
// splits it: each part is read by the same line reader as a whole file,
// through positioned reads, on every worker at once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/parallel/mesh_parts.h"
#include "converter/run_outcome.h"
#include "formats/mesh_line_reader.h"

namespace objmap {

// The conversion's part size: a line belongs to the part it starts in.
constexpr std::uint64_t preview_part_size = std::uint64_t{1} << 19;

// The parts of one input and the workers that read them.
struct part_layout {
    byte_source file;  // read with read_at from any worker
    std::uint64_t part_size = preview_part_size;
    std::size_t part_count = 1;
    int thread_count = 1;
    std::size_t input_capacity = std::size_t{1} << 18;  // each worker's read buffer
};

// Splits an input of input_size bytes into parts of part_size for thread_count workers.
part_layout lay_out_parts(const byte_source& file, std::uint64_t input_size, int thread_count,
                          std::uint64_t part_size = preview_part_size);

// One part's work, reading the part through buffer (capacity bytes) with
// open_part; a whole input in one part is read through the file's own reads,
// so each pass over it starts with restart_whole_input.
using layout_job = void (*)(void* context, std::size_t part, char* buffer, std::size_t capacity);

// Runs job for each part in parts on the converter's worker loop, on up to
// layout.thread_count workers at once. Returns when all are done. Jobs of
// different parts must not share what they write.
void run_layout_jobs(const part_layout& layout, const std::vector<std::size_t>& parts, layout_job job, void* context);

// Opens part index of layout through cursor, as the conversion opens its
// parts.
void open_layout_part(mesh_input* input, part_cursor* cursor, const part_layout& layout, char* buffer,
                      std::size_t capacity, std::size_t index);

// Rewinds the file when the input is one part (see part_job); returns false
// with *error set when it can't.
bool restart_whole_input(const part_layout& layout, int* error);

// The failure of the first of count verdicts that has one, in file order,
// else none (status_success).
run_failure first_failure(const part_verdict* verdicts, std::size_t count);

}  // namespace objmap
