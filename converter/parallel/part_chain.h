#pragma once
// Handing the parts' output to map.txt and the console in file order, one
// part at a time, with the held vertex and face that cross from each part to
// the next. Each part's records and console text wait in its worker's buffers
// until its turn: the parts before it all written.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "converter/console.h"
#include "converter/conversion.h"
#include "formats/terrain_mesh_writer.h"

namespace objmap {

// The first failure of a run over parts, as it is reported.
struct run_failure {
    int status = status_success;
    const char* file_name = nullptr;
    const char* description = nullptr;
};

struct part_chain {
    byte_sink sink;  // map.txt
    console out;     // the run's console
    std::mutex lock;
    std::condition_variable turn_passed;
    std::size_t turn = 0;  // the part whose output goes out next
    // What the parts before the turn leave held; only the part whose turn it
    // is touches them.
    held_vertex vertex;
    held_face face;
    run_failure failure;             // the first, set by the part whose turn it was
    std::atomic<bool> stopped{false};  // after a failure every later part is dropped
};

// Records the first failure and stops the output; called by the part whose turn it is.
void stop_chain(part_chain* chain, int status, const char* file_name, const char* description);

// One part's way out, in a worker's buffers.
struct part_output {
    part_chain* chain = nullptr;
    std::size_t part = 0;
    bool has_turn = false;
    char* console_buffer = nullptr;
    std::size_t console_capacity = 0;
    std::size_t console_used = 0;
};

// Starts the output of a part, whose turn is still to come.
void begin_part_output(part_output* output, part_chain* chain, std::size_t part);

// Waits until it is the part's turn, unless it has it already.
void take_part_turn(part_output* output);

// map.txt for the part: a write first waits for the part's turn; after a
// failure of this or an earlier part it fails (ECANCELED) without writing.
byte_sink part_byte_sink(part_output* output);

// The console for the part: text waits in the console buffer, and a full
// buffer waits for the part's turn.
console part_console(part_output* output);

// The held vertex and face in force before the part: taking them waits for
// the part's turn.
carried_records part_carried_records(part_output* output);

// Waits for the part's turn and passes it on at once: a part taken after a
// failure, which has nothing to write.
void skip_part_output(part_output* output);

// At the part's turn: writes out the console text and the records it still
// holds, leaves its held vertex and face to the next part and passes the
// turn. A part that failed (failure.status set) stops the chain instead, and
// writes nothing more.
void finish_part_output(part_output* output, mesh_output* records, translation_state* state,
                        const run_failure& failure);

}  // namespace objmap
