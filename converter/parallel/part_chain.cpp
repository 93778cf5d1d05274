#include "converter/parallel/part_chain.h"

#include <cerrno>
#include <cstring>

#include "platform/error_text.h"


namespace objmap {

namespace {

void stop_chain(part_chain* chain, const run_failure& failure) {
    if (chain->stopped.load(std::memory_order_relaxed)) return;
    chain->failure = failure;
    chain->stopped.store(true, std::memory_order_relaxed);
}

bool is_stopped(const part_chain& chain) {
    return chain.stopped.load(std::memory_order_relaxed);
}

// Writes to map.txt for the worker with the turn; a failure stops the chain with its report.
bool write_records(part_chain* chain, const char* data, std::size_t size, int* error) {
    if (chain->sink.write(chain->sink.context, data, size, error)) return true;
    run_failure failure;
    failure.status = status_output_failed;
    failure.file_name = "map.txt";
    failure.description = describe_error(*error);
    stop_chain(chain, failure);
    return false;
}

void write_console_text(part_chain* chain, part_slot* slot) {
    if (slot->console_used > 0 && !is_stopped(*chain)) {
        chain->out.write_output(chain->out.context, slot->console_text.get(), slot->console_used);
    }
    slot->console_used = 0;
}

// Writes what a part's slot still holds; for the worker with the turn.
void write_part(part_chain* chain, part_slot* slot) {
    write_console_text(chain, slot);  // the lines before a failure of the part's own are shown
    if (slot->failure.status != status_success) stop_chain(chain, slot->failure);
    mesh_output& output = slot->output;
    if (!is_stopped(*chain) && output.error == 0 && output.used > 0) {
        int error = 0;
        (void)write_records(chain, output.buffer, output.used, &error);  // a failure stops the chain
    }
    output.used = 0;
    fill_carried_fields(&slot->end_state, chain->vertex, chain->face);
    chain->vertex = slot->end_state.vertex;
    chain->face = slot->end_state.face;
}

part_slot* finished_slot_of(part_chain* chain, std::size_t part) {
    for (part_slot& slot : chain->slots) {
        if (slot.use == slot_use::finished && slot.part == part) return &slot;
    }
    return nullptr;
}

// With the turn, and the part of the turn written from slot: frees the slot,
// moves the turn on, and writes on while the part of the turn is finished.
void pass_turn_from(part_chain* chain, part_slot* slot) {
    for (;;) {
        lock_thread_lock(&chain->lock);
        slot->use = slot_use::free;
        ++chain->turn;
        slot = finished_slot_of(chain, chain->turn);
        if (slot == nullptr) chain->writing = false;
        const bool turn_awaited = slot == nullptr && chain->turn_waiters > 0;
        unlock_thread_lock(&chain->lock);
        wake_one_waiter(&chain->slot_freed);
        if (turn_awaited) wake_all_waiters(&chain->turn_moved);
        if (slot == nullptr) return;
        write_part(chain, slot);
    }
}

void take_part_turn(part_output* output) {
    if (output->has_turn) return;
    part_chain* chain = output->chain;
    lock_thread_lock(&chain->lock);
    ++chain->turn_waiters;
    while (chain->turn != output->slot->part || chain->writing) wait_thread_condition(&chain->turn_moved, &chain->lock);
    --chain->turn_waiters;
    chain->writing = true;
    output->has_turn = true;
    unlock_thread_lock(&chain->lock);
}

bool write_part_records(void* context, const char* data, std::size_t size, int* error) {
    auto* output = static_cast<part_output*>(context);
    take_part_turn(output);
    if (is_stopped(*output->chain)) {
        *error = ECANCELED;  // an earlier failure, already reported
        return false;
    }
    return write_records(output->chain, data, size, error);
}

byte_sink part_byte_sink(part_output* output) {
    byte_sink sink;
    sink.context = output;
    sink.write = write_part_records;
    return sink;
}

void show_part_output(void* context, const char* text, std::size_t length) {
    auto* output = static_cast<part_output*>(context);
    part_slot* slot = output->slot;
    if (slot->console_capacity - slot->console_used < length) {
        take_part_turn(output);
        write_console_text(output->chain, slot);
        if (length > slot->console_capacity) {
            if (!is_stopped(*output->chain)) output->chain->out.write_output(output->chain->out.context, text, length);
            return;
        }
    }
    std::memcpy(slot->console_text.get() + slot->console_used, text, length);
    slot->console_used += length;
}

// The translating pass writes nothing on standard error; reports are the run's.
void show_part_error(void* context, const char* text, std::size_t length) {
    auto* output = static_cast<part_output*>(context);
    take_part_turn(output);
    write_console_text(output->chain, output->slot);
    output->chain->out.write_error(output->chain->out.context, text, length);
}

void take_carried(void* context, translation_state* state) {
    auto* output = static_cast<part_output*>(context);
    take_part_turn(output);
    fill_carried_fields(state, output->chain->vertex, output->chain->face);
}

}  // namespace

void open_part_chain(part_chain* chain, byte_sink sink, const console& out, std::size_t slot_count,
                     std::size_t records_capacity, std::size_t console_capacity) {
    chain->sink = sink;
    chain->out = out;
    chain->slots = std::vector<part_slot>(slot_count);
    for (part_slot& slot : chain->slots) {
        slot.records.reset(new char[records_capacity]);
        slot.records_capacity = records_capacity;
        slot.console_text.reset(new char[console_capacity]);
        slot.console_capacity = console_capacity;
    }
}

void begin_part_output(part_output* output, part_chain* chain) {
    output->chain = chain;
    output->has_turn = false;
    lock_thread_lock(&chain->lock);
    part_slot* slot = nullptr;
    for (;;) {
        for (part_slot& candidate : chain->slots) {
            if (candidate.use == slot_use::free) slot = &candidate;
        }
        if (slot != nullptr) break;
        wait_thread_condition(&chain->slot_freed, &chain->lock);
    }
    slot->use = slot_use::filling;
    output->slot = slot;
    unlock_thread_lock(&chain->lock);
}

void cancel_part_output(part_output* output) {
    lock_thread_lock(&output->chain->lock);
    output->slot->use = slot_use::free;
    unlock_thread_lock(&output->chain->lock);
    wake_one_waiter(&output->chain->slot_freed);
}

void name_part(part_output* output, std::size_t part) {
    part_slot* slot = output->slot;
    slot->part = part;
    slot->console_used = 0;
    slot->failure = run_failure();
    open_mesh_output(&slot->output, part_byte_sink(output), slot->records.get(), slot->records_capacity);
}

console part_console(part_output* output) {
    console out;
    out.context = output;
    out.write_output = show_part_output;
    out.write_error = show_part_error;
    return out;
}

carried_records part_carried_records(part_output* output) {
    carried_records carried;
    carried.context = output;
    carried.take = take_carried;
    return carried;
}

void finish_part_output(part_output* output, const translation_state& state, const run_failure& failure) {
    part_chain* chain = output->chain;
    part_slot* slot = output->slot;
    slot->end_state = state;
    slot->failure = failure;
    if (!output->has_turn) {
        lock_thread_lock(&chain->lock);
        slot->use = slot_use::finished;
        const bool written_later = chain->writing || chain->turn != slot->part;  // written at its turn
        if (!written_later) chain->writing = true;
        unlock_thread_lock(&chain->lock);
        if (written_later) return;
    }
    output->has_turn = false;
    write_part(chain, slot);
    pass_turn_from(chain, slot);
}

}  // namespace objmap
