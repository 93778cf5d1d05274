#pragma once
// The conversion of map.obj in parts on several threads at once. It gives
// the bytes, the console texts, the reports and the status of the one-thread
// conversion (convert_mesh) for any part size and number of threads; map.txt
// after a failure holds a prefix of what a whole run writes.
#include <cstddef>
#include <cstdint>

#include "converter/console.h"
#include "formats/mesh_line_reader.h"
#include "formats/terrain_mesh_writer.h"
#include "platform/worker_threads.h"

namespace objmap {

struct part_plan {
    std::uint64_t part_size = std::uint64_t{1} << 19;
    int thread_count = 1;
    // Each worker's buffers: its line reader's, its records' and its console text's.
    std::size_t input_capacity = std::size_t{1} << 18;
    std::size_t output_capacity = std::size_t{3} << 18;
    std::size_t console_capacity = std::size_t{1} << 16;
    thread_start start_thread = start_system_thread;
};

// map.txt, made while the first part is counted: emptying an old one can take
// as long as counting much of the mesh.
struct output_maker {
    void* context = nullptr;
    // Creates or empties the output; returns 0 and its sink, or the error code.
    int (*make)(void* context, byte_sink* sink) = nullptr;
};

// Counts the parts of file (input_size bytes when the run began, read with
// read_at) on the plan's workers while the calling one makes the output, shows
// the counts, rewinds file, writes the vertex count line, then translates the
// parts on the workers, each part's output written after the parts before it.
// Reports an output that can't be made (and counts no further), a failed read,
// rewind or write, or an input that changed between the passes, as the run on
// one thread does, and returns the status.
int convert_mesh_in_parts(const byte_source& file, std::uint64_t input_size, const output_maker& output,
                          const console& out, const part_plan& plan);

}  // namespace objmap
