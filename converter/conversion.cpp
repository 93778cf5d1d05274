/*
 * Converts a mesh in two passes over the same parts of the input. The counting pass fills a note
 * for each part while the output is being made; settle_parts then gives the totals, and the
 * settled notes hold the state each part starts from, so that parts can be translated side by
 * side. The translating workers hand their records to a chain, which keeps the output in part
 * order. The run records that workers share are set up before the workers start.
 */
#include "converter/conversion.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "converter/mesh_passes.h"
#include "converter/parallel/mesh_parts.h"
#include "converter/parallel/part_chain.h"
#include "converter/parallel/part_jobs.h"
#include "converter/run_outcome.h"

namespace objmap {

namespace {

struct counting_run {
    const byte_source* file = nullptr;
    const part_plan* plan = nullptr;
    bool notes_material = false;
    const part_counting_start* start = nullptr;
    std::vector<part_note>* notes = nullptr;
    // Starts at the largest index, so that nothing is skipped until a part reports the end.
    std::atomic<std::size_t> first_ended{~std::size_t{0}};  // no part after it is read
};

void run_counting_start(void* context) {
    auto* run = static_cast<counting_run*>(context);
    run->start->first(run->start->context);
}

// Counts part index, unless a part before it ended the input or the start
// asked to stop: then the worker takes no more.
bool count_one_part(void* context, std::size_t index, char* buffer, std::size_t capacity) {
    auto* run = static_cast<counting_run*>(context);
    // Only a greater index is refused: parts before the ended one still belong to the total.
    if (index > run->first_ended.load() || (run->start != nullptr && run->start->stop->load())) return false;
    mesh_input input;
    part_cursor cursor;
    const bool last = index + 1 == run->notes->size();
    open_part(&input, &cursor, *run->file, buffer, capacity, index, run->plan->part_size, last);
    part_note& note = (*run->notes)[index];
    note = count_part(&input, run->notes_material && !last);  // no part after the last wants its material
    if (!note.input_ended) return true;
    // Lowers first_ended to index as an atomic minimum. If workers find the end in parts 5 and 3,
    // 3 stays whichever comes first: a failed exchange reloads ended, and the loop stops once
    // index is no longer smaller.
    std::size_t ended = run->first_ended.load();
    while (index < ended && !run->first_ended.compare_exchange_weak(ended, index)) {
    }
    return true;
}

// map.txt, made on the calling worker while the others count.
struct output_run {
    const output_maker* output = nullptr;
    byte_sink sink;         // the output, once made
    int output_error = 0;   // why it couldn't be made, else 0
    std::atomic<bool> output_failed{false};  // nothing more is counted
};

void make_output(void* context) {
    auto* run = static_cast<output_run*>(context);
    run->output_error = run->output->make(run->output->context, &run->sink);
    // Stops the counting early; the error code itself is read by convert_mesh once the counting
    // has returned.
    if (run->output_error != 0) run->output_failed.store(true);
}

struct translating_run {
    const byte_source* file = nullptr;
    const part_plan* plan = nullptr;
    const std::vector<part_note>* notes = nullptr;
    std::size_t parts = 0;  // those up to the first in which the input ended; the last reads on to the end
    mesh_counts counts;     // of them all
    part_chain* chain = nullptr;
};

void translate_part(translating_run* run, std::size_t index, char* input_buffer, chain_worker* worker) {
    const part_plan& plan = *run->plan;
    const part_note& note = (*run->notes)[index];
    translation_state state;
    // Going on from the counts before the part makes seen run as in a single pass. The face count
    // line, written while no face record has been seen, so comes only from the part with the first
    // one.
    state.seen = note.before;
    state.code = note.code_before;
    mesh_output* records = part_records(worker);
    if (index == 0) {
        write_count_line(records, run->counts.vertex_lines);
    } else {
        state.vertex_fields_held = 0;  // until the part supplies them, they are those before it
        state.face_fields_held = 0;
    }
    // A part taken after the chain has stopped is still finished, but its input is not read.
    if (is_chain_stopped(worker)) {
        finish_part(worker, state, part_verdict());  // dropped at its turn
        return;
    }
    mesh_input input;
    part_cursor cursor;
    open_part(&input, &cursor, *run->file, input_buffer, plan.input_capacity, index, plan.part_size,
              index + 1 == run->parts);
    const bool at_line_start = opens_at_first_line(input, note);
    if (input.error == 0 && at_line_start) {
        translate_mesh_lines(&input, records, run->counts.face_records, part_console(worker), &state,
                             part_carried_records(worker));
    }
    // seen counts from the start of the file, so the part's own share is the difference: with 100
    // vertex lines before it and 120 now, the note must say 20. This is how an input that changed
    // between the passes shows.
    const mesh_counts& seen = state.seen;
    const bool same_counts = seen.vertex_lines - note.before.vertex_lines == note.counts.vertex_lines &&
                             seen.face_records - note.before.face_records == note.counts.face_records;
    finish_part(worker, state, judge_part(input, at_line_start, same_counts));
}

void translate_parts_on_worker(void* context) {
    auto* run = static_cast<translating_run*>(context);
    std::unique_ptr<char[]> input_buffer(new char[run->plan->input_capacity]);
    chain_worker* worker = join_part_chain(run->chain);
    std::size_t index = 0;
    while (take_part(worker, &index)) translate_part(run, index, input_buffer.get(), worker);
}

// The translating pass over the parts, on the plan's workers; returns the first failure.
run_failure translate_all_parts(translating_run* translating, const byte_sink& sink, const console& out) {
    const part_plan& plan = *translating->plan;
    const int workers = count_job_workers(plan.thread_count, translating->parts);
    // The chain has to be open before the workers start, as each joins it, and is closed only
    // after run_on_workers, when it gives the pass's result.
    translating->chain = open_part_chain(sink, out, translating->parts, workers, plan.output_capacity,
                                         plan.console_capacity);
    run_on_workers(workers, translate_parts_on_worker, translating, plan.start_thread);
    return close_part_chain(translating->chain);
}

}  // namespace

job_workers reading_workers(const part_plan& plan) {
    return job_workers{plan.thread_count, plan.input_capacity, plan.start_thread};
}

std::vector<part_note> count_all_parts(const byte_source& file, std::uint64_t input_size, const part_plan& plan,
                                       bool notes_material, const part_counting_start* start) {
    // The notes all exist before the workers start, so each worker writes to its part's element
    // and the vector never grows under them.
    std::vector<part_note> notes(count_parts(input_size, plan.part_size));
    counting_run counting;
    counting.file = &file;
    counting.plan = &plan;
    counting.notes_material = notes_material;
    counting.start = start;
    counting.notes = &notes;
    run_part_jobs(notes.size(), reading_workers(plan), count_one_part, &counting,
                  start != nullptr ? run_counting_start : nullptr);
    return notes;
}

part_plan one_part_plan() {
    part_plan plan;
    plan.part_size = whole_input;
    plan.thread_count = 1;
    plan.input_capacity = std::size_t{1} << 20;
    plan.output_capacity = std::size_t{1} << 20;
    return plan;
}

part_plan plan_in_parts(int cpus, std::uint64_t input_size) {
    part_plan plan;
    const std::size_t parts = count_parts(input_size, plan.part_size);
    // Compared as std::size_t, so a large part count isn't narrowed to int first: 16 cpus and 6
    // parts give 6 threads.
    plan.thread_count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(cpus), parts));
    return plan;
}

int convert_mesh(const byte_source& file, std::uint64_t input_size, const output_maker& output, const console& out,
                 const part_plan& plan) {
    output_run making;
    making.output = &output;
    const part_counting_start start{make_output, &making, &making.output_failed};
    std::vector<part_note> notes = count_all_parts(file, input_size, plan, true, &start);
    // Checked before the notes are used: a failed output stops the counting, so some notes may not
    // have been filled in.
    if (making.output_error != 0) return report_failure(out, output_failure(making.output_error));
    const parts_total total = settle_parts(&notes);
    if (total.error != 0) return report_failure(out, input_failure(total.error));
    show_counts(out, total.counts.vertex_lines, total.counts.face_records);
    int error = 0;
    // The translating pass reads the same input again, so the source has to go back to its start
    // first.
    if (!file.rewind(file.context, &error)) return report_failure(out, input_failure(error));

    translating_run translating;
    translating.file = &file;
    translating.plan = &plan;
    translating.notes = &notes;
    translating.parts = total.parts;
    translating.counts = total.counts;
    // making.sink was filled in by make_output during the counting, and is used only now that
    // output_error is known to be 0.
    const run_failure failure = translate_all_parts(&translating, making.sink, out);
    if (failure.status == status_success) return status_success;
    return report_failure(out, failure);
}

}  // namespace objmap
