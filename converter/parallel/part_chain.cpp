#include "converter/parallel/part_chain.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/threads.h"

namespace objmap {

namespace {

// The chain's invariants:
// - The turn is the part whose output goes out next (part_chain::turn). Its
//   holder is the worker that fills that part's slot, from when the turn
//   reaches the part until it passes it on; when that worker has finished
//   the part before the turn reached it, the holder is the worker that
//   passes the turn to it (pass_turn_from), which writes the finished slot
//   itself. So at any time at most one worker holds the turn, and only it
//   writes to map.txt and the run's console, reads or changes the held
//   vertex and face and the failure, and moves the turn on.
// - A slot is free, filling (its filler alone writes its records, console
//   text and verdict, without the lock), or finished (waiting for the turn;
//   only the turn's holder touches it, then frees it). Its use and part
//   change only under the lock.
// - Parts are taken in order (next), each into a slot of its own, so the
//   slot of the turn's part, when there is one, is filling or finished.
// - A worker sleeps only under the lock and says on what (waits); whoever
//   frees a slot wakes one worker that waits for a slot, and whoever moves
//   the turn wakes the filler of the new turn's part when it waits for it.
enum class slot_use { free, filling, finished };

// A part's output while it waits for its turn.
struct part_slot {
    chain_worker* filler = nullptr;   // the worker of its part
    std::unique_ptr<char[]> records;
    std::unique_ptr<char[]> console_text;
    std::size_t console_used = 0;
    slot_use use = slot_use::free;
    std::size_t part = 0;
    mesh_output output;    // its records, written into records
    translation_state end;  // what it leaves held
    part_verdict verdict;
};

}  // namespace

// What a worker waits for on wake, under the chain's lock.
enum class worker_wait { nothing, slot, turn };

struct chain_worker {
    part_chain* chain = nullptr;
    part_slot* slot = nullptr;  // the one it fills (any of the pool's), set under the lock
    worker_wait waits = worker_wait::nothing;  // under the lock
    thread_condition wake;  // waited on by this worker only
};

struct part_chain {
    byte_sink sink;  // map.txt
    console out;     // the run's console
    std::size_t part_count = 0;
    std::size_t records_capacity = 0;
    std::size_t console_capacity = 0;
    std::unique_ptr<chain_worker[]> workers;
    // One pool, two slots a worker: any worker takes any free slot.
    std::unique_ptr<part_slot[]> slots;
    std::size_t slot_count = 0;
    thread_lock lock;
    // Under the lock:
    std::size_t joined = 0;  // workers that have joined
    std::size_t next = 0;    // the next part to take
    std::size_t turn = 0;    // the part whose output goes out next
    // Only for the turn's holder: what the parts before the turn leave held,
    // and the first failure.
    held_vertex vertex;
    held_face face;
    run_failure failure;
    std::atomic<bool> stopped{false};  // set by the turn's holder, read by every worker to drop what follows a failure
};

namespace {

bool is_stopped(const part_chain& chain) {
    return chain.stopped.load(std::memory_order_relaxed);
}

void stop_chain(part_chain* chain, const run_failure& failure) {
    if (is_stopped(*chain)) return;
    chain->failure = failure;
    chain->stopped.store(true, std::memory_order_relaxed);
}

void write_console_text(part_chain* chain, part_slot* slot) {
    if (slot->console_used > 0 && !is_stopped(*chain)) {
        chain->out.write_output(chain->out.context, slot->console_text.get(), slot->console_used);
    }
    slot->console_used = 0;
}

// For the worker with the turn: writes what the part's slot still holds,
// decides how the part failed, in the order a whole run meets it (its console
// text, a read error, a failed write, a change), and hands on what it leaves held.
void write_part(part_chain* chain, part_slot* slot) {
    write_console_text(chain, slot);
    mesh_output& output = slot->output;
    if (slot->verdict.read_error != 0) {
        stop_chain(chain, input_failure(slot->verdict.read_error));
    } else if (output.error == 0 && output.used > 0 && !is_stopped(*chain)) {
        (void)chain->sink.write(chain->sink.context, output.buffer, output.used, &output.error);
    }
    if (output.error != 0) stop_chain(chain, output_failure(output.error));
    output.used = 0;
    if (slot->verdict.changed) stop_chain(chain, changed_input());
    fill_carried_fields(&slot->end, chain->vertex, chain->face);
    chain->vertex = slot->end.vertex;
    chain->face = slot->end.face;
}

part_slot* slot_of(part_chain* chain, std::size_t part) {
    for (std::size_t i = 0; i < chain->slot_count; ++i) {
        part_slot& slot = chain->slots[i];
        if (slot.use != slot_use::free && slot.part == part) return &slot;
    }
    return nullptr;
}

// A worker that waits for a free slot, else nullptr.
chain_worker* slot_waiter_of(part_chain* chain) {
    for (std::size_t i = 0; i < chain->joined; ++i) {
        if (chain->workers[i].waits == worker_wait::slot) return &chain->workers[i];
    }
    return nullptr;
}

// With the chain's lock held.
void sleep_on(chain_worker* worker, worker_wait what) {
    worker->waits = what;
    wait_thread_condition(&worker->wake, &worker->chain->lock);
    worker->waits = worker_wait::nothing;
}

void wake_up(chain_worker* worker) {
    if (worker != nullptr) wake_one_waiter(&worker->wake);
}

// With the turn, and the part of the turn written from slot: frees the slot,
// moves the turn on, and writes on while the part of the turn is finished.
// Wakes a worker that waits for a slot, and the worker of the part of the
// turn when it waits for the turn.
void pass_turn_from(part_chain* chain, part_slot* slot) {
    for (;;) {
        chain_worker* slot_waiter = nullptr;
        chain_worker* turn_waiter = nullptr;
        part_slot* finished = nullptr;
        lock_thread_lock(&chain->lock);
        slot->use = slot_use::free;
        slot_waiter = slot_waiter_of(chain);
        if (slot_waiter != nullptr) slot_waiter->waits = worker_wait::nothing;  // woken once
        ++chain->turn;
        part_slot* next = slot_of(chain, chain->turn);
        if (next != nullptr && next->use == slot_use::finished) {
            finished = next;
        } else if (next != nullptr && next->filler->waits == worker_wait::turn) {
            turn_waiter = next->filler;
        }
        unlock_thread_lock(&chain->lock);
        wake_up(slot_waiter);
        wake_up(turn_waiter);
        if (finished == nullptr) return;
        write_part(chain, finished);
        slot = finished;
    }
}

// Once the turn is at the worker's part, only the worker moves it on.
void take_turn(chain_worker* worker) {
    part_chain* chain = worker->chain;
    lock_thread_lock(&chain->lock);
    while (chain->turn != worker->slot->part) sleep_on(worker, worker_wait::turn);
    unlock_thread_lock(&chain->lock);
}

bool write_part_records(void* context, const char* data, std::size_t size, int* error) {
    auto* worker = static_cast<chain_worker*>(context);
    take_turn(worker);
    part_chain* chain = worker->chain;
    write_console_text(chain, worker->slot);  // the lines before these records first
    if (is_stopped(*chain)) {
        *error = ECANCELED;  // an earlier failure, already decided
        return false;
    }
    return chain->sink.write(chain->sink.context, data, size, error);
}

void show_part_output(void* context, const char* text, std::size_t length) {
    auto* worker = static_cast<chain_worker*>(context);
    part_chain* chain = worker->chain;
    part_slot* slot = worker->slot;
    if (chain->console_capacity - slot->console_used < length) {
        take_turn(worker);
        write_console_text(chain, slot);
        if (length > chain->console_capacity) {
            if (!is_stopped(*chain)) chain->out.write_output(chain->out.context, text, length);
            return;
        }
    }
    std::memcpy(slot->console_text.get() + slot->console_used, text, length);
    slot->console_used += length;
}

void take_carried(void* context, translation_state* state) {
    auto* worker = static_cast<chain_worker*>(context);
    take_turn(worker);
    fill_carried_fields(state, worker->chain->vertex, worker->chain->face);
}

}  // namespace

part_chain* open_part_chain(const byte_sink& sink, const console& out, std::size_t part_count, int worker_count,
                            std::size_t records_capacity, std::size_t console_capacity) {
    auto* chain = new part_chain;
    chain->sink = sink;
    chain->out = out;
    chain->part_count = part_count;
    chain->records_capacity = records_capacity;
    chain->console_capacity = console_capacity;
    const std::size_t workers = worker_count > 1 ? static_cast<std::size_t>(worker_count) : 1;
    chain->workers.reset(new chain_worker[workers]);
    chain->slot_count = 2 * workers;
    chain->slots.reset(new part_slot[chain->slot_count]);
    // All made before any worker starts: a slot untouched takes no memory,
    // and making one while other threads fault in their pages holds them up.
    for (std::size_t i = 0; i < chain->slot_count; ++i) {
        chain->slots[i].records.reset(new char[records_capacity]);
        chain->slots[i].console_text.reset(new char[console_capacity]);
    }
    return chain;
}

run_failure close_part_chain(part_chain* chain) {
    const run_failure failure = chain->failure;
    delete chain;
    return failure;
}

chain_worker* join_part_chain(part_chain* chain) {
    lock_thread_lock(&chain->lock);
    chain_worker* worker = &chain->workers[chain->joined++];
    worker->chain = chain;
    unlock_thread_lock(&chain->lock);
    return worker;
}

bool take_part(chain_worker* worker, std::size_t* part) {
    part_chain* chain = worker->chain;
    part_slot* slot = nullptr;
    // A slot before a part: a part taken then waiting for a slot could hold
    // up the turn that frees one.
    lock_thread_lock(&chain->lock);
    while (chain->next < chain->part_count) {
        for (std::size_t i = 0; i < chain->slot_count && slot == nullptr; ++i) {
            if (chain->slots[i].use == slot_use::free) slot = &chain->slots[i];
        }
        if (slot != nullptr) break;
        sleep_on(worker, worker_wait::slot);
    }
    if (slot == nullptr) {
        unlock_thread_lock(&chain->lock);
        return false;
    }
    *part = chain->next++;
    slot->use = slot_use::filling;
    slot->part = *part;
    slot->filler = worker;
    unlock_thread_lock(&chain->lock);
    slot->console_used = 0;
    slot->verdict = part_verdict();
    byte_sink sink;
    sink.context = worker;
    sink.write = write_part_records;
    open_mesh_output(&slot->output, sink, slot->records.get(), chain->records_capacity);
    worker->slot = slot;
    return true;
}

bool is_chain_stopped(const chain_worker* worker) {
    return is_stopped(*worker->chain);
}

mesh_output* part_records(chain_worker* worker) {
    return &worker->slot->output;
}

console part_console(chain_worker* worker) {
    console out;
    out.context = worker;
    out.write_output = show_part_output;
    return out;
}

carried_records part_carried_records(chain_worker* worker) {
    carried_records carried;
    carried.context = worker;
    carried.take = take_carried;
    return carried;
}

void finish_part(chain_worker* worker, const translation_state& end, const part_verdict& verdict) {
    part_chain* chain = worker->chain;
    part_slot* slot = worker->slot;
    slot->end = end;
    slot->verdict = verdict;
    lock_thread_lock(&chain->lock);
    const bool has_turn = chain->turn == slot->part;
    if (!has_turn) slot->use = slot_use::finished;  // written when the turn reaches it
    unlock_thread_lock(&chain->lock);
    if (!has_turn) return;
    write_part(chain, slot);
    pass_turn_from(chain, slot);
}

}  // namespace objmap
