#include "converter/parallel/part_chain.h"

#include <cerrno>
#include <cstring>

#include "converter/system_files.h"

namespace objmap {

namespace {

bool write_part_records(void* context, const char* data, std::size_t size, int* error) {
    auto* output = static_cast<part_output*>(context);
    take_part_turn(output);
    part_chain* chain = output->chain;
    if (chain->stopped.load(std::memory_order_relaxed)) {
        *error = ECANCELED;  // an earlier failure, already reported
        return false;
    }
    if (chain->sink.write(chain->sink.context, data, size, error)) return true;
    stop_chain(chain, status_output_failed, "map.txt", describe_error(*error));
    return false;
}

void flush_part_console(part_output* output) {
    take_part_turn(output);
    part_chain* chain = output->chain;
    if (output->console_used > 0 && !chain->stopped.load(std::memory_order_relaxed)) {
        chain->out.write_output(chain->out.context, output->console_buffer, output->console_used);
    }
    output->console_used = 0;
}

void show_part_output(void* context, const char* text, std::size_t length) {
    auto* output = static_cast<part_output*>(context);
    if (output->console_capacity - output->console_used < length) flush_part_console(output);
    if (length > output->console_capacity) {
        if (!output->chain->stopped.load(std::memory_order_relaxed)) {
            output->chain->out.write_output(output->chain->out.context, text, length);
        }
        return;
    }
    std::memcpy(output->console_buffer + output->console_used, text, length);
    output->console_used += length;
}

// The translating pass writes nothing on standard error; reports are the run's.
void show_part_error(void* context, const char* text, std::size_t length) {
    auto* output = static_cast<part_output*>(context);
    flush_part_console(output);
    output->chain->out.write_error(output->chain->out.context, text, length);
}

void take_carried(void* context, translation_state* state) {
    auto* output = static_cast<part_output*>(context);
    take_part_turn(output);
    fill_carried_fields(state, output->chain->vertex, output->chain->face);
}

}  // namespace

void stop_chain(part_chain* chain, int status, const char* file_name, const char* description) {
    if (chain->stopped.load(std::memory_order_relaxed)) return;
    chain->failure.status = status;
    chain->failure.file_name = file_name;
    chain->failure.description = description;
    chain->stopped.store(true, std::memory_order_relaxed);
}

void begin_part_output(part_output* output, part_chain* chain, std::size_t part) {
    output->chain = chain;
    output->part = part;
    output->has_turn = false;
    output->console_used = 0;
}

void take_part_turn(part_output* output) {
    if (output->has_turn) return;
    part_chain* chain = output->chain;
    std::unique_lock<std::mutex> guard(chain->lock);
    chain->turn_passed.wait(guard, [&] { return chain->turn == output->part; });
    output->has_turn = true;
}

byte_sink part_byte_sink(part_output* output) {
    byte_sink sink;
    sink.context = output;
    sink.write = write_part_records;
    return sink;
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

namespace {

void pass_turn(part_output* output) {
    part_chain* chain = output->chain;
    {
        std::lock_guard<std::mutex> guard(chain->lock);
        chain->turn = output->part + 1;
    }
    chain->turn_passed.notify_all();
    output->has_turn = false;
}

}  // namespace

void skip_part_output(part_output* output) {
    take_part_turn(output);
    pass_turn(output);
}

void finish_part_output(part_output* output, mesh_output* records, translation_state* state,
                        const run_failure& failure) {
    flush_part_console(output);  // the lines before a failure of the part's own are shown
    part_chain* chain = output->chain;
    if (failure.status != status_success) stop_chain(chain, failure.status, failure.file_name, failure.description);
    // A failed write has stopped the chain with its report already.
    if (!chain->stopped.load(std::memory_order_relaxed)) (void)flush_mesh_output(records);
    fill_carried_fields(state, chain->vertex, chain->face);
    chain->vertex = state->vertex;
    chain->face = state->face;
    pass_turn(output);
}

}  // namespace objmap
