#pragma once
// Handing the parts' output to map.txt and the console in file order, with
// the held vertex and face that cross from each part to the next. Parts are
// numbered by their place in the file, and the turn goes to each in turn.
//
// A worker translates a part into a free slot (there are two a worker):
// buffers for the part's records and console text. The worker of the part
// whose turn it is writes straight to map.txt; a part finished before its turn
// waits in its slot, and is written by the worker that passes the turn to it,
// who goes on while the part of the turn is finished. A worker waits only for
// a free slot, or, when it needs the output or the held records of the parts
// before (a full slot, a line that takes held values), for the turn to reach
// its part; only a worker that can go on is woken, as on some systems
// (Windows under Wine) every wake is a round trip to another process.
//
// The first failure stops the chain: it is kept for the run to report, and
// every later part is dropped at its turn.
#include <cstddef>

#include "converter/console.h"
#include "converter/mesh_passes.h"
#include "converter/parallel/mesh_parts.h"
#include "converter/run_outcome.h"
#include "formats/terrain_mesh_writer.h"

namespace objmap {

struct part_chain;
struct chain_worker;

// Sets up a chain for parts 0 to part_count-1 that writes to sink and out,
// for up to worker_count workers with slots of the given sizes.
part_chain* open_part_chain(const byte_sink& sink, const console& out, std::size_t part_count, int worker_count,
                            std::size_t records_capacity, std::size_t console_capacity);

// Frees the chain once no worker uses it; returns its first failure.
run_failure close_part_chain(part_chain* chain);

// A worker's place in the chain; each worker joins once, before its first part.
chain_worker* join_part_chain(part_chain* chain);

// Waits for any free slot of the chain's pool, then takes the next part into
// it: false when every part is taken.
bool take_part(chain_worker* worker, std::size_t* part);

// Whether an earlier failure has stopped the chain: the part is dropped.
bool is_chain_stopped(const chain_worker* worker);

// Where the part's records go. Writing them out waits for the part's turn;
// after a failure it fails (ECANCELED) without writing.
mesh_output* part_records(chain_worker* worker);

// The console for the part: text waits in the slot, a full slot for the part's
// turn. It has no write_error: the translating pass shows nothing on standard
// error (the run's reports are written after the chain is closed).
console part_console(chain_worker* worker);

// The held vertex and face in force before the part: taking them waits for the part's turn.
carried_records part_carried_records(chain_worker* worker);

// The part is translated, with end its state at its end: written now if it
// is its turn, else by the worker that passes the turn to it.
void finish_part(chain_worker* worker, const translation_state& end, const part_verdict& verdict);

}  // namespace objmap
