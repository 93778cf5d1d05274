#pragma once
// Handing the parts' output to map.txt and the console in file order, with
// the held vertex and face that cross from each part to the next. A part is
// translated into a slot: buffers for its records and its console text. A
// finished part waits in its slot until the parts before it are written, and
// whichever worker finishes the part whose turn it is writes it and every
// finished part after it, so no worker waits while it has a free slot. A part
// that needs the output or the held records of the parts before it (a full
// slot, a line that takes the held records) waits for its turn instead.
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "converter/console.h"
#include "converter/conversion.h"
#include "formats/terrain_mesh_writer.h"
#include "platform/threads.h"

namespace objmap {

// The first failure of a run over parts, as it is reported.
struct run_failure {
    int status = status_success;
    const char* file_name = nullptr;
    const char* description = nullptr;
};

enum class slot_use { free, filling, finished };

// A part's output while it waits for its turn.
struct part_slot {
    std::unique_ptr<char[]> records;
    std::size_t records_capacity = 0;
    std::unique_ptr<char[]> console_text;
    std::size_t console_capacity = 0;
    std::size_t console_used = 0;
    slot_use use = slot_use::free;
    std::size_t part = 0;            // the part's turn
    mesh_output output;              // its records, written into records
    translation_state end_state;     // what it leaves held
    run_failure failure;             // its own failure, reported at its turn
};

struct part_chain {
    byte_sink sink;  // map.txt
    console out;     // the run's console
    std::vector<part_slot> slots;
    thread_lock lock;
    // Waking only those who can go on: on some systems (Windows under Wine)
    // every wake is a round trip to another process.
    thread_condition slot_freed;
    thread_condition turn_moved;  // the turn moved on, or its writer stopped writing
    int turn_waiters = 0;
    std::size_t turn = 0;             // the part whose output goes out next
    bool writing = false;             // a worker has the turn
    // What the parts before the turn leave held; only the worker with the turn
    // touches them, and the sink and the console.
    held_vertex vertex;
    held_face face;
    run_failure failure;               // the first
    std::atomic<bool> stopped{false};  // after a failure every later part is dropped
};

// Sets up slot_count slots of the given sizes for the chain's parts.
void open_part_chain(part_chain* chain, byte_sink sink, const console& out, std::size_t slot_count,
                     std::size_t records_capacity, std::size_t console_capacity);

// One worker's part in progress.
struct part_output {
    part_chain* chain = nullptr;
    part_slot* slot = nullptr;
    bool has_turn = false;
};

// Waits for a free slot and starts the output of a part in it; call before
// taking the part's turn number, so every part taken has its slot.
void begin_part_output(part_output* output, part_chain* chain);

// Gives up the slot of a part that was never taken.
void cancel_part_output(part_output* output);

// The part is the one of turn part. Its records go to output->slot->output:
// a write from there waits for the part's turn and writes to map.txt; after a
// failure of this or an earlier part it fails (ECANCELED) without writing.
void name_part(part_output* output, std::size_t part);

// The console for the part: text waits in the slot, and a full slot waits for the part's turn.
console part_console(part_output* output);

// The held vertex and face in force before the part: taking them waits for the part's turn.
carried_records part_carried_records(part_output* output);

// The part is translated (state its end, failure its own, status_success for
// none): it is written now if it is its turn, else when it comes.
void finish_part_output(part_output* output, const translation_state& state, const run_failure& failure);

}  // namespace objmap
