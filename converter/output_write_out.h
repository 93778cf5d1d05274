#pragma once
// map.txt handed to the disk while it is written. A file that was emptied
// when it was opened is written out when it is closed (ext4 does so, so that
// a crash soon after can't find it empty): for a large map.txt that took
// 0.05 to 0.15 s at the end of every run, on the one thread that closes it,
// whatever the CPUs. A thread of its own starts the write-out of every step
// of bytes as the records go out, so the close finds little left, and the
// data reaches the disk no later than before.
#include <cstdint>

#include "platform/byte_sink.h"
#include "platform/threads.h"
#include "platform/worker_threads.h"

namespace objmap {

// The bytes written between two write-outs: larger steps are fewer calls,
// smaller ones leave less for the close.
constexpr std::uint64_t write_out_step = std::uint64_t{16} << 20;

struct output_write_out {
    int* handle = nullptr;  // the output's
    std::uint64_t step = write_out_step;
    // Only the writer's (one thread at a time, as the output's turn goes):
    std::uint64_t written = 0;
    std::uint64_t announced = 0;  // the last count handed to the thread
    bool running = false;         // the thread started
    system_thread thread;
    thread_lock lock;
    thread_condition moved;  // waited on by the thread only
    // Under the lock:
    std::uint64_t ready = 0;  // bytes written that the thread may start out
    bool closing = false;
};

// Starts the thread for the output open as *handle, when the system can start
// a write-out and start can start the thread; the output is then written
// through output_write_out_sink either way.
void open_output_write_out(output_write_out* out, int* handle, thread_start start,
                           std::uint64_t step = write_out_step);

// Writes all bytes to the handle, and tells the thread of every step written.
byte_sink output_write_out_sink(output_write_out* out);

// Ends the thread, before the output is closed: what is left goes out with the close.
void close_output_write_out(output_write_out* out);

}  // namespace objmap
