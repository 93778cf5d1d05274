/*
 * Converts the mesh in two rounds of workers, with settle_parts between them as the point where
 * both meet. In the first round, workers draw part indexes from a shared counter and fill one note
 * each, while the output is made alongside. The notes are then summed in file order, which gives
 * each part the counts and terrain code in force before it. In the second round, each part is
 * translated from that starting state into a slot of the part chain, so the parts can run at once
 * yet be written in order.
 */
#include "converter/parallel/parallel_conversion.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "converter/conversion.h"
#include "converter/parallel/mesh_parts.h"
#include "converter/parallel/part_chain.h"
#include "platform/error_text.h"

namespace objmap {

namespace {

// Shared by the counting workers and the maker of the output. The plain fields sink and
// output_error are read only after run_on_workers has returned; output_failed is atomic because
// workers poll it while counting.
struct counting_run {
    const byte_source* file = nullptr;
    const part_plan* plan = nullptr;
    const output_maker* output = nullptr;
    byte_sink sink;         // the output, once made
    int output_error = 0;   // why it couldn't be made, else 0
    std::atomic<bool> output_failed{false};  // nothing more is counted
    std::vector<part_note> notes;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> first_ended{~std::size_t{0}};  // no part after it is read
};

void make_output(void* context) {
    auto* run = static_cast<counting_run*>(context);
    run->output_error = run->output->make(run->output->context, &run->sink);
    if (run->output_error != 0) run->output_failed.store(true);
}

void count_parts_on_worker(void* context) {
    auto* run = static_cast<counting_run*>(context);
    std::unique_ptr<char[]> buffer(new char[run->plan->input_capacity]);
    const std::size_t parts = run->notes.size();
    for (;;) {
        // Indexes are handed out in rising order, so when a worker gives up at an index past
        // first_ended, every part up to that end has already been taken by some worker.
        const std::size_t index = run->next.fetch_add(1);
        if (index >= parts || index > run->first_ended.load() || run->output_failed.load()) return;
        mesh_input input;
        part_cursor cursor;
        open_part_for_counting(&input, &cursor, *run->file, buffer.get(), run->plan->input_capacity, index,
                               run->plan->part_size, index + 1 == parts);
        part_note& note = run->notes[index];
        note = count_part(&input);
        if (!note.input_ended) continue;
        std::size_t ended = run->first_ended.load();
        // Keeps the lowest ended index whatever order the workers finish in: with 7 stored, part 5
        // replaces it, but with 5 stored, part 7 leaves it. A failed exchange reloads ended, so
        // the test is made again on the current value. Parts counted past the lowest end do no
        // harm, as settle_parts stops at the first ended note.
        while (index < ended && !run->first_ended.compare_exchange_weak(ended, index)) {
        }
    }
}

// Here next hands out turns, which are positions in parts, not part indexes: if only parts 0, 2
// and 3 hold lines, turn 1 is part 2.
struct translating_run {
    const byte_source* file = nullptr;
    const part_plan* plan = nullptr;
    const std::vector<part_note>* notes = nullptr;
    std::vector<std::size_t> parts;  // the parts with lines, in file order
    std::int64_t face_count = 0;
    part_chain chain;
    std::atomic<std::size_t> next{0};
};

// How a part's translation failed, judged against its counting.
run_failure judge_part(const mesh_input& input, const mesh_output& records, bool at_line_start,
                       const part_note& note, const mesh_counts& seen) {
    run_failure failure;
    if (input.error != 0) {
        failure.status = status_input_failed;
        failure.file_name = "map.obj";
        failure.description = describe_error(input.error);
    } else if (records.error == 0 &&
               (!at_line_start || seen.vertex_lines - note.before.vertex_lines != note.counts.vertex_lines ||
                seen.face_records - note.before.face_records != note.counts.face_records)) {
        failure.status = status_input_failed;
        failure.file_name = "map.obj";
        failure.description = "changed while it was being converted";
    }
    return failure;  // a failed write has stopped the chain with its own report
}

void translate_part(translating_run* run, std::size_t turn, char* input_buffer, part_output* output) {
    const part_plan& plan = *run->plan;
    const std::size_t index = run->parts[turn];
    const part_note& note = (*run->notes)[index];
    // Last among the parts with lines, not in the file: it is read without a stop, even when parts
    // without a line start follow it.
    const bool last = turn + 1 == run->parts.size();
    translation_state state;
    state.seen = note.before;
    state.code = note.code_before;
    // The face count line belongs ahead of the first face of the whole input, so a part with face
    // records before it must take it as written.
    state.face_count_written = note.before.face_records > 0;
    state.vertex_fields_held = 0;  // until the part supplies them, they are those before it
    state.face_fields_held = 0;
    if (run->chain.stopped.load(std::memory_order_relaxed)) {
        finish_part_output(output, state, run_failure());  // dropped at its turn
        return;
    }
    mesh_input input;
    part_cursor cursor;
    const bool at_line_start = open_part_for_translating(&input, &cursor, *run->file, input_buffer,
                                                         plan.input_capacity, note,
                                                         part_stop(index, plan.part_size, last));
    mesh_output* records = &output->slot->output;
    // When the part doesn't open at the line start its counting noted, nothing is translated, and
    // judge_part turns that into the report of a changed input.
    if (input.error == 0 && at_line_start) {
        translate_mesh_lines(&input, records, run->face_count, part_console(output), &state,
                             part_carried_records(output));
    }
    finish_part_output(output, state, judge_part(input, *records, at_line_start, note, state.seen));
}

void translate_parts_on_worker(void* context) {
    auto* run = static_cast<translating_run*>(context);
    std::unique_ptr<char[]> input_buffer(new char[run->plan->input_capacity]);
    part_output output;
    for (;;) {
        // The output is begun before a turn is taken, so no worker holds an early turn while it
        // has yet to get a slot that later turns might occupy. The price is that a worker finding
        // no turn left must cancel what it began.
        begin_part_output(&output, &run->chain);
        const std::size_t turn = run->next.fetch_add(1);
        if (turn >= run->parts.size()) {
            cancel_part_output(&output);
            return;
        }
        name_part(&output, turn);
        translate_part(run, turn, input_buffer.get(), &output);
    }
}

// No more workers than parts: one more would only wait.
int workers_for(const part_plan& plan, std::size_t parts) {
    const std::size_t threads = plan.thread_count > 1 ? static_cast<std::size_t>(plan.thread_count) : 1;
    // Zero parts still give one worker, and a thread_count of zero or less counts as one, which
    // also keeps the clamp's bounds in order. Three parts on eight threads give three workers.
    return static_cast<int>(std::clamp<std::size_t>(parts, 1, threads));
}

// The vertex count line, written ahead of every part.
int write_vertex_count(const byte_sink& sink, std::int64_t count, const console& out) {
    char buffer[longest_record];
    mesh_output output;
    open_mesh_output(&output, sink, buffer, sizeof buffer);
    write_count_line(&output, count);
    if (flush_mesh_output(&output)) return status_success;
    report_file_error(out, "map.txt", describe_error(output.error));
    return status_output_failed;
}

// The counting pass over every part, on the plan's workers, while the
// calling one makes the output first.
void count_all_parts(counting_run* counting, std::uint64_t input_size) {
    // Sized before any worker starts and not resized during the pass, so each worker can fill its
    // own note without a lock. With parts of 524288 bytes, an input of 1200000 bytes gets three
    // notes; an empty one gets one.
    counting->notes.resize(count_parts(input_size, counting->plan->part_size));
    run_on_workers(workers_for(*counting->plan, counting->notes.size()), count_parts_on_worker, counting,
                   counting->plan->start_thread, make_output);
}

// The translating pass over the parts that hold lines, on the plan's workers;
// returns the first failure.
run_failure translate_all_parts(translating_run* translating, const parts_total& total, const byte_sink& sink,
                                const console& out) {
    for (std::size_t index = 0; index < total.parts; ++index) {
        if ((*translating->notes)[index].has_lines) translating->parts.push_back(index);
    }
    translating->face_count = total.counts.face_records;
    const part_plan& plan = *translating->plan;
    const int workers = workers_for(plan, translating->parts.size());
    // Two slots a worker: one it fills while the other waits for its turn.
    open_part_chain(&translating->chain, sink, out, 2 * static_cast<std::size_t>(workers), plan.output_capacity,
                    plan.console_capacity);
    run_on_workers(workers, translate_parts_on_worker, translating, plan.start_thread);
    return translating->chain.failure;
}

}  // namespace

int convert_mesh_in_parts(const byte_source& file, std::uint64_t input_size, const output_maker& output,
                          const console& out, const part_plan& plan) {
    counting_run counting;
    counting.file = &file;
    counting.plan = &plan;
    counting.output = &output;
    count_all_parts(&counting, input_size);
    // An output that couldn't be made is reported ahead of any read error, since counting may have
    // stopped early and left notes unfilled.
    if (counting.output_error != 0) {
        report_file_error(out, "map.txt", describe_error(counting.output_error));
        return status_output_failed;
    }
    const byte_sink& sink = counting.sink;
    const parts_total total = settle_parts(&counting.notes);
    if (total.error != 0) {
        report_file_error(out, "map.obj", describe_error(total.error));
        return status_input_failed;
    }
    show_counts(out, total.counts.vertex_lines, total.counts.face_records);
    int error = 0;
    // An input in one part is read through the file's own reads from where it stands, and counting
    // has left that at the end.
    if (!file.rewind(file.context, &error)) {
        report_file_error(out, "map.obj", describe_error(error));
        return status_input_failed;
    }
    const int status = write_vertex_count(sink, total.counts.vertex_lines, out);
    if (status != status_success) return status;

    translating_run translating;
    translating.file = &file;
    translating.plan = &plan;
    translating.notes = &counting.notes;
    const run_failure failure = translate_all_parts(&translating, total, sink, out);
    if (failure.status == status_success) return status_success;
    report_file_error(out, failure.file_name, failure.description);
    return failure.status;
}

}  // namespace objmap
