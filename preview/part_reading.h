#pragma once
// The preview's passes over map.obj in parts, as the conversion in parts
// splits it: each part is read by the same line reader as a whole file,
// through positioned reads, on every worker at once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/parallel/mesh_parts.h"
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
using part_job = void (*)(void* context, std::size_t part, char* buffer, std::size_t capacity);

// Runs job for each part in parts, on up to layout.thread_count workers at
// once (never more than there are parts), each taking the next part in turn.
// Returns when all are done. Jobs of different parts must not share what they write.
void run_part_jobs(const part_layout& layout, const std::vector<std::size_t>& parts, part_job job, void* context);

// Opens part index of layout through cursor, as the conversion opens its
// parts.
void open_layout_part(mesh_input* input, part_cursor* cursor, const part_layout& layout, char* buffer,
                      std::size_t capacity, std::size_t index);

// Rewinds the file when the input is one part (see part_job); returns false
// with *error set when it can't.
bool restart_whole_input(const part_layout& layout, int* error);

// What a pass over the parts after the first found wrong.
enum class pass_outcome { done, read_failed, changed };

struct pass_result {
    pass_outcome outcome = pass_outcome::done;
    int error = 0;  // the read error
};

// Judges a part's second reading against its first: the read error first,
// then whether it started at a line start and saw the counts the first saw.
pass_result judge_part_reading(const mesh_input& input, bool at_line_start, bool same_counts);

// The first failure among results, in file order.
pass_result first_failure(const pass_result* results, std::size_t count);

}  // namespace objmap
