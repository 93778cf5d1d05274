#include "reverse/reversal_in_parts.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "converter/run_outcome.h"
#include "formats/obj_mesh_writer.h"
#include "formats/terrain_mesh_reader.h"
#include "platform/threads.h"
#include "platform/worker_threads.h"

namespace objmap {

namespace {

constexpr std::size_t part_input_capacity = std::size_t{1} << 16;
constexpr std::size_t part_output_capacity = std::size_t{1} << 16;

struct part {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    map_part_survey survey;
    int error = 0;  // a read of the survey failed
    map_position position;  // before it
    reversal_carry carry;   // before it
    map_reversal reversal;
};

// A part's bytes through the whole file's positioned reads.
struct part_reading {
    byte_source file;
    std::uint64_t position = 0;
    std::uint64_t end = 0;
};

std::ptrdiff_t read_part(void* context, char* into, std::size_t size, int* error) {
    auto* reading = static_cast<part_reading*>(context);
    const std::uint64_t left = reading->end - reading->position;
    if (left < size) size = static_cast<std::size_t>(left);
    if (size == 0) return 0;
    const std::ptrdiff_t count = reading->file.read_at(reading->file.context, reading->position, into, size, error);
    if (count > 0) reading->position += static_cast<std::uint64_t>(count);
    return count;
}

// Reads [begin, end) whole; 0 or the error (a file shorter than its size reads as short).
int read_whole(byte_source file, std::uint64_t begin, std::uint64_t end, std::string* bytes) {
    bytes->resize(static_cast<std::size_t>(end - begin));
    std::size_t done = 0;
    while (done < bytes->size()) {
        int error = 0;
        const std::ptrdiff_t count =
            file.read_at(file.context, begin + done, &(*bytes)[done], bytes->size() - done, &error);
        if (count < 0) return error;
        if (count == 0) break;
        done += static_cast<std::size_t>(count);
    }
    bytes->resize(done);
    return 0;
}

// Where the parts start: at 0, and at the first line start from each
// multiple of the part size that has one within the longest line; a line
// longer than that (no map.txt holds one) stays in the part before.
std::vector<part> cut_parts(byte_source file, std::uint64_t size, std::uint64_t part_size, int* error) {
    std::vector<part> parts(1);
    std::string window;
    for (std::uint64_t nominal = part_size; nominal < size; nominal += part_size) {
        *error = read_whole(file, nominal - 1, std::min(size, nominal - 1 + longest_map_line), &window);
        if (*error != 0) return parts;
        const std::size_t line_feed = window.find('\n');
        if (line_feed == std::string::npos) continue;
        const std::uint64_t start = nominal + line_feed;
        if (start >= size || start <= parts.back().begin) continue;
        parts.back().end = start;
        part next;
        next.begin = start;
        parts.push_back(next);
    }
    parts.back().end = size;
    return parts;
}

struct parts_run {
    byte_source file;
    std::vector<part>* parts = nullptr;
    const char* library = nullptr;
    std::size_t window_end = 0;
    std::atomic<std::size_t> next{0};
    // The parts' meshes are written in file order, each by the thread that
    // made it once the part before is written: the turn is the next part to
    // write. After a failure the parts that follow are passed over.
    thread_lock lock;
    thread_condition turn_moved;
    std::size_t turn = 0;
    bool stopped = false;
    byte_sink obj;
    map_reversal* total = nullptr;
};

void survey_parts(void* context) {
    auto* run = static_cast<parts_run*>(context);
    std::string bytes;
    for (;;) {
        const std::size_t i = run->next.fetch_add(1);
        if (i >= run->window_end) return;
        part& piece = (*run->parts)[i];
        piece.error = read_whole(run->file, piece.begin, piece.end, &bytes);
        if (piece.error == 0) piece.survey = survey_map_part(bytes.data(), bytes.size(), i == 0);
    }
}

bool write_to_string(void* context, const char* data, std::size_t size, int*) {
    static_cast<std::string*>(context)->append(data, size);
    return true;
}

// Waits for part i's turn, adds its reversal and writes its mesh, and passes the turn on.
void write_in_turn(parts_run* run, std::size_t i, const std::string& mesh) {
    lock_thread_lock(&run->lock);
    while (run->turn != i) wait_thread_condition(&run->turn_moved, &run->lock);
    if (!run->stopped) {
        append_reversal(run->total, (*run->parts)[i].reversal);
        run->stopped = run->total->status != status_success;
    }
    const bool writes = !run->stopped;
    // The turn keeps the others from writing: they needn't wait on the lock meanwhile.
    unlock_thread_lock(&run->lock);
    int error = 0;
    const bool written = !writes || run->obj.write(run->obj.context, mesh.data(), mesh.size(), &error);
    lock_thread_lock(&run->lock);
    if (!written) {
        run->total->status = status_output_failed;
        run->total->error = error;
        run->stopped = true;
    }
    ++run->turn;
    wake_all_waiters(&run->turn_moved);
    unlock_thread_lock(&run->lock);
}

void translate_parts(void* context) {
    auto* run = static_cast<parts_run*>(context);
    std::vector<char> input_buffer(part_input_capacity);
    std::vector<char> output_buffer(part_output_capacity);
    std::string mesh;  // kept with its room from part to part
    for (;;) {
        const std::size_t i = run->next.fetch_add(1);
        if (i >= run->window_end) return;
        lock_thread_lock(&run->lock);
        const bool stopped = run->stopped;
        unlock_thread_lock(&run->lock);
        mesh.clear();
        if (!stopped) {
            part& piece = (*run->parts)[i];
            part_reading reading;
            reading.file = run->file;
            reading.position = piece.begin;
            reading.end = piece.end;
            byte_source source;
            source.context = &reading;
            source.read = read_part;
            map_input input;
            open_map_part(&input, source, input_buffer.data(), input_buffer.size(), piece.position,
                          i + 1 == run->parts->size());
            mesh_output output;
            open_mesh_output(&output, byte_sink{&mesh, write_to_string}, output_buffer.data(), output_buffer.size());
            if (i == 0) write_obj_start(&output, run->library);
            reversal_carry carry = piece.carry;
            translate_map_records(&input, &output, &carry, &piece.reversal);
        }
        write_in_turn(run, i, mesh);
    }
}

// Runs work over parts [first, end) on up to thread_count workers.
void run_window(parts_run* run, std::size_t first, std::size_t end, int thread_count, void (*work)(void*)) {
    run->next = first;
    run->window_end = end;
    const std::size_t count = end - first;
    const int workers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(thread_count), count));
    run_on_workers(workers, work, run, start_system_thread);
}

}  // namespace

void reverse_map_in_parts(byte_source source, std::uint64_t size, byte_sink obj, const char* library,
                          const reversal_plan& plan, map_reversal* reversal) {
    *reversal = map_reversal{};
    int error = 0;
    std::vector<part> parts = cut_parts(source, size, plan.part_size, &error);
    if (error != 0) {
        reversal->status = status_input_failed;
        reversal->error = error;
        return;
    }
    parts_run run;
    run.file = source;
    run.parts = &parts;
    run.library = library;
    run_window(&run, 0, parts.size(), plan.thread_count, survey_parts);
    for (const part& piece : parts) {
        if (piece.error == 0) continue;
        // Read once before the parts are translated: what follows it can't be placed.
        reversal->status = status_input_failed;
        reversal->error = piece.error;
        return;
    }
    // Each part starts where the ones before it leave.
    map_position position;
    reversal_carry carry;
    for (part& piece : parts) {
        piece.position = position;
        piece.carry = carry;
        position = advance_map_position(position, piece.survey);
        if (piece.survey.has_face) {
            carry.any_face = true;
            carry.code = piece.survey.last_face.code;
            std::copy(piece.survey.last_face.index, piece.survey.last_face.index + 3, carry.held);
        }
    }
    run.obj = obj;
    run.total = reversal;
    run_window(&run, 0, parts.size(), plan.thread_count, translate_parts);
}

}  // namespace objmap
