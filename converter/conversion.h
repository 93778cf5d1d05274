#pragma once
// The run's one sequence: counting map.obj, showing the counts, translating
// it into map.txt, and deciding what failed. The input is split into parts,
// counted and translated on the plan's workers: one part on the calling
// thread, or many on several threads at once, with the same bytes, console
// texts, reports and status; map.txt after a failure holds a prefix of what a
// whole run writes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/console.h"
#include "converter/parallel/mesh_parts.h"
#include "converter/parallel/part_jobs.h"
#include "formats/mesh_line_reader.h"
#include "formats/terrain_mesh_writer.h"
#include "platform/worker_threads.h"

namespace objmap {

// A part size for an input in one part, whatever its size.
constexpr std::uint64_t whole_input = ~std::uint64_t{0};

struct part_plan {
    std::uint64_t part_size = std::uint64_t{1} << 19;
    int thread_count = 1;
    // Each worker's buffers: its line reader's, its records' and its console
    // text's. A whole part and the rest of its last line fit the line
    // reader's, so a part is one read a pass: under Wine each read is a
    // round trip to its server.
    std::size_t input_capacity = (std::size_t{1} << 19) + (std::size_t{16} << 10);
    std::size_t output_capacity = std::size_t{3} << 18;
    std::size_t console_capacity = std::size_t{1} << 16;
    thread_start start_thread = start_system_thread;
};

// The input in one part on the calling thread, with large buffers that keep
// system calls few.
part_plan one_part_plan();

// The input_size bytes in parts, on up to cpus workers (never more than parts).
part_plan plan_in_parts(int cpus, std::uint64_t input_size);

// The workers of a pass over the parts: the plan's threads, each with a read buffer.
job_workers reading_workers(const part_plan& plan);

// What is done while the parts are counted: first(context), after which a set
// *stop counts no further part.
struct part_counting_start {
    void (*first)(void* context) = nullptr;
    void* context = nullptr;
    const std::atomic<bool>* stop = nullptr;
};

// The counting pass over every part of file (input_size bytes when the run
// began) on the plan's workers, each part with count_part, none after the
// first in which the input ended; when notes_material, each part but the last
// notes its last material. Runs start, when given, on the calling worker
// before its parts, or on a thread of its own beside the only worker of an
// input of 4 MiB or more. One note a part, for settle_parts.
std::vector<part_note> count_all_parts(const byte_source& file, std::uint64_t input_size, const part_plan& plan,
                                       bool notes_material, const part_counting_start* start = nullptr);

// map.txt, made while the first part is counted: emptying an old one can take
// as long as counting much of the mesh.
struct output_maker {
    void* context = nullptr;
    // Creates or empties the output; returns 0 and its sink, or the error code.
    int (*make)(void* context, byte_sink* sink) = nullptr;
};

// Counts the parts of file (input_size bytes when the run began) on the plan's
// workers while the calling one makes the output, shows the counts, rewinds
// file, then translates the parts on the workers, the vertex count line ahead
// of them and each part's output after the parts before it. Reports an output
// that can't be made (and counts no further), a failed read, rewind or write,
// or an input that changed between the passes, and returns the status.
int convert_mesh(const byte_source& file, std::uint64_t input_size, const output_maker& output, const console& out,
                 const part_plan& plan);

}  // namespace objmap
