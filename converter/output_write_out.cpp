#include "converter/output_write_out.h"

#include "platform/files.h"

namespace objmap {

namespace {

// The thread: starts out each stretch the writer announces, from where the
// last one ended, until the output is to be closed.
void start_write_outs(void* context) {
    auto* out = static_cast<output_write_out*>(context);
    std::uint64_t started = 0;
    lock_thread_lock(&out->lock);
    for (;;) {
        while (!out->closing && out->ready == started) wait_thread_condition(&out->moved, &out->lock);
        if (out->closing) break;
        const std::uint64_t ready = out->ready;
        unlock_thread_lock(&out->lock);
        // A write-out that fails loses nothing: the bytes are written, and
        // the system writes them back later as it always does.
        (void)start_write_out(*out->handle, started, ready - started);
        started = ready;
        lock_thread_lock(&out->lock);
    }
    unlock_thread_lock(&out->lock);
}

bool write_announced(void* context, const char* data, std::size_t size, int* error) {
    auto* out = static_cast<output_write_out*>(context);
    const byte_sink file = file_byte_sink(out->handle);
    if (!file.write(file.context, data, size, error)) return false;
    out->written += size;
    if (!out->running || out->written - out->announced < out->step) return true;
    out->announced = out->written;
    lock_thread_lock(&out->lock);
    out->ready = out->announced;
    unlock_thread_lock(&out->lock);
    wake_one_waiter(&out->moved);
    return true;
}

}  // namespace

void open_output_write_out(output_write_out* out, int* handle, thread_start start, std::uint64_t step) {
    out->handle = handle;
    out->step = step;
    out->running = can_start_write_out() && start(&out->thread, start_write_outs, out);
}

byte_sink output_write_out_sink(output_write_out* out) {
    byte_sink sink;
    sink.context = out;
    sink.write = write_announced;
    return sink;
}

void close_output_write_out(output_write_out* out) {
    if (!out->running) return;
    lock_thread_lock(&out->lock);
    out->closing = true;
    unlock_thread_lock(&out->lock);
    wake_one_waiter(&out->moved);
    join_system_thread(&out->thread);
    out->running = false;
}

}  // namespace objmap
