// The conversion in parts against the one-thread conversion: the same map.txt,
// console texts and status for every part size and thread count, and the same
// reports, with map.txt a prefix of the whole, when something fails.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "converter/conversion.h"
#include "converter/run_outcome.h"
#include "platform/worker_threads.h"
#include "tests/memory_streams.h"

namespace {

objmap_test::conversion_outcome convert_whole(const std::string& map_obj) {
    objmap_test::memory_file file;
    file.bytes = map_obj;
    objmap_test::memory_sink sink;
    return objmap_test::convert_in_memory(&file, &sink);
}

// The smallest buffers, so records, console text and reads cross them often.
objmap::part_plan plan_of(std::uint64_t part_size, int threads) {
    objmap::part_plan plan;
    plan.part_size = part_size;
    plan.thread_count = threads;
    plan.input_capacity = objmap::minimum_input_capacity;
    plan.output_capacity = objmap::longest_record;
    plan.console_capacity = 40;
    return plan;
}

// The default room is the largest std::size_t, which no mesh here reaches, so a caller that leaves
// it out gets a sink that doesn't fill up.
objmap_test::conversion_outcome convert_in_parts(objmap_test::memory_file* file, const objmap::part_plan& plan,
                                                 std::size_t room = static_cast<std::size_t>(-1)) {
    objmap_test::memory_sink sink;
    sink.room = room;
    return objmap_test::convert_in_parts_in_memory(file, &sink, plan);
}

// EXPECT rather than ASSERT, so one mismatch doesn't hide the others: a wrong map.txt and a wrong
// status show up together.
void expect_same(const objmap_test::conversion_outcome& parts, const objmap_test::conversion_outcome& whole) {
    EXPECT_EQ(parts.status, whole.status);
    EXPECT_EQ(parts.map_txt, whole.map_txt);
    EXPECT_EQ(parts.output, whole.output);
    EXPECT_EQ(parts.error, whole.error);
}

struct parts_case {
    const char* name;
    std::string map_obj;
};

// The meshes whose result depends on state carried from earlier lines or on bytes that a part
// boundary may split. The thread test picks entries 1 and 3 by position, so a case added before
// them changes what it runs. The zero-byte mesh gives its length, 8 + 13 + 8 = 29, because a
// std::string made from a bare literal would end at the zero.
std::vector<parts_case> parts_cases() {
    const std::string long_line(3000, '#');
    return {
        {"triangles", "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\nf 3 2 1\n"},
        {"held vertex across a start", "v 1 2 3\nv 4\nv\nv 5 6\nv\nv\nf 1 2 3\nv\n"},
        {"held face across a start", "f 1 2 3\nf 4\nf\nf 5 6\nf\nf 7 8 9 10\nf\nf 11\n"},
        {"materials just before and after a start",
         "usemtl ocean\nf 1 1 1\nusemtl lava\nf 1 1 1\nusemtl forest\nusemtl steppe\nf 1 1 1\n# usemtl x\nf 2 2 2\n"},
        {"relative indices", "v 0 0 0\nv 1 1 1\nf -2 -1 -1\nv 2 2 2\nf -1 -2 -3\nv 3 3 3\nf -4 -1 -2 -3\n"},
        {"vertices after faces", "v 1 1 1\nf 1 1 1\nv 2 2 2\nf 2 2 2\nv 3 3 3\n"},
        {"0x1A in a later part", "v 1 2 3\nf 1 1 1\nv 4 5 6\n\x1A" "v 7 8 9\nf 1 2 3\n"},
        {"0x1A inside a line", "v 1 2 3\nv 4 5\x1A 6\nv 7 8 9\n"},
        {"byte order mark", "\xEF\xBB\xBF" "v 1 2 3\nf 1 1 1\n"},
        {"byte order mark only at the start", "v 1 2 3\n\xEF\xBB\xBF" "v 4 5 6\n"},
        {"CR LF", "v 1 2 3\r\nv 4 5 6\r\nf 1 2 3\r\nusemtl lava\r\n\r\nf 2 2 2\r"},
        {"over-long lines across parts",
         "v 1 2 3\n" + long_line + "\nv 4 5 6\nusemtl lava " + long_line + "\nf 1 2 3\nv 7 8 " + long_line + "\n"},
        {"no final line feed", "v 1 2 3\nf 1 1 1"},
        {"empty lines and no faces", "\n\n\nv 1 2 3\n\n"},
        {"zero bytes", std::string("v 1 2 3\nusemtl la\0va\nf 1 1 1\n", 29)},
    };
}

TEST(ConvertMeshInParts, EqualsTheWholeConversionForEveryPartSizeAndThreadCount) {
    for (const parts_case& entry : parts_cases()) {
        SCOPED_TRACE(entry.name);
        const objmap_test::conversion_outcome whole = convert_whole(entry.map_obj);
        // Without this, two conversions that failed in the same way would count as equal.
        ASSERT_EQ(whole.status, objmap::status_success);
        for (int threads : {1, 2, 7}) {
            // From parts of one byte, where most parts hold no line start, to a part one byte
            // longer than the mesh, where a single part takes it all. Each byte offset of the mesh
            // is thus a part start at some size.
            for (std::uint64_t part_size = 1; part_size <= entry.map_obj.size() + 1; ++part_size) {
                SCOPED_TRACE(testing::Message() << threads << " threads, parts of " << part_size);
                objmap_test::memory_file file;
                file.bytes = entry.map_obj;
                expect_same(convert_in_parts(&file, plan_of(part_size, threads)), whole);
            }
        }
    }
}

TEST(ConvertMeshInParts, EqualsTheWholeConversionOfAGeneratedMeshWithSmallAndRealBuffers) {
    std::string mesh;
    for (int i = 0; i < 300; ++i) {
        mesh += "v " + std::to_string(i) + ".125 -" + std::to_string(i) + ".5 1e" + std::to_string(i % 40) + "\n";
        // Vertices 0, 100 and 200 are followed by river, 50, 150 and 250 by marsh, so a part that
        // starts between them must learn its material from an earlier part.
        if (i % 50 == 0) mesh += i % 100 == 0 ? "usemtl river\n" : "usemtl marsh\n";
        // Mixes relative and absolute indices and the slash forms. At i = 3 four vertices have
        // been read, so -1, -2 and -3 mean vertices 4, 3 and 2, and the last index is 3. A part
        // can't resolve these without the number of vertices before it.
        if (i >= 3) mesh += "f -1 -2/1 -3//4 " + std::to_string(i) + "\n";
    }
    const objmap_test::conversion_outcome whole = convert_whole(mesh);
    // The shortest vertex line here, "v 0.125 -0.5 1e0" with its line feed, takes 17 bytes, so
    // parts of 7 leave many parts without a line start.
    for (std::uint64_t part_size : {7, 100, 1000, 4096}) {
        SCOPED_TRACE(part_size);
        objmap_test::memory_file file;
        file.bytes = mesh;
        objmap::part_plan plan = plan_of(part_size, 4);
        expect_same(convert_in_parts(&file, plan), whole);
        plan = objmap::part_plan();  // the buffers of a real run
        plan.part_size = part_size;
        plan.thread_count = 4;
        expect_same(convert_in_parts(&file, plan), whole);
    }
}

// A last part that starts within the first reads' reach (two parts of a few
// KiB): it reads on to the end of the input like any other.
TEST(ConvertMeshInParts, ALastPartThatStartsEarlyReadsToTheEnd) {
    std::string mesh;
    // A pair of lines takes 16 bytes for i below 10, 17 below 100 and 18 from there on, so the
    // mesh comes to 7000 bytes: 160 + 1530 + 295 * 18. With parts of 3600 to 4200 bytes that is
    // two parts each time.
    for (int i = 0; mesh.size() < 7000; ++i) mesh += "v " + std::to_string(i) + " 1 2\nf 1 2 3\n";
    const objmap_test::conversion_outcome whole = convert_whole(mesh);
    for (std::uint64_t part_size = 3600; part_size <= 4200; part_size += 50) {
        SCOPED_TRACE(part_size);
        objmap_test::memory_file file;
        file.bytes = mesh;
        expect_same(convert_in_parts(&file, plan_of(part_size, 2)), whole);
    }
}

// How many more calls of start_some_threads may succeed. Refused calls lower it too, below zero,
// so a test sets it again before each run.
std::atomic<int> thread_starts_left{0};

bool start_some_threads(objmap::system_thread* thread, void (*work)(void*), void* context) {
    // fetch_sub returns the value before the subtraction: with 1 left the first call sees 1 and
    // starts a thread, the second sees 0 and refuses. Being one atomic step, it can't hand the
    // same start to two callers.
    if (thread_starts_left.fetch_sub(1) <= 0) return false;
    return objmap::start_system_thread(thread, work, context);
}

TEST(ConvertMeshInParts, ThreadsThatCantStartLeaveTheWorkToFewer) {
    const std::string mesh = parts_cases()[1].map_obj + parts_cases()[3].map_obj;
    const objmap_test::conversion_outcome whole = convert_whole(mesh);
    // With 0 no thread starts and the calling thread has to do all the parts itself; with 1 and 3
    // the work falls to fewer threads than the six planned.
    for (int startable : {0, 1, 3}) {
        SCOPED_TRACE(startable);
        thread_starts_left = startable;
        objmap_test::memory_file file;
        file.bytes = mesh;
        objmap::part_plan plan = plan_of(5, 6);
        plan.start_thread = start_some_threads;
        expect_same(convert_in_parts(&file, plan), whole);
    }
}

// Threads that are slow to start: each sleeps before it runs its work, and
// says when it does.
struct slow_start {
    void (*work)(void*) = nullptr;
    void* context = nullptr;
    std::atomic<bool> running{false};
};
// One record for each thread that four workers need; the calling thread is the fourth worker. They
// are globals because a new thread still reads its record after start_slowly has returned.
slow_start slow_starts[3];
std::atomic<int> slow_starts_used{0};

void run_slow_start(void* record) {
    auto* start = static_cast<slow_start*>(record);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Set after the sleep and before the work, so a caller that went ahead without waiting for
    // this thread would still find false.
    start->running = true;
    start->work(start->context);
}

bool start_slowly(objmap::system_thread* thread, void (*work)(void*), void* context) {
    // The atomic increment gives each start its own record, in the order of the calls. The record
    // is filled in before the thread that reads it is started.
    slow_start& start = slow_starts[slow_starts_used++];
    start.work = work;
    start.context = context;
    return objmap::start_system_thread(thread, run_slow_start, &start);
}

// What the two callbacks below leave for the test to check. calls is atomic because several
// workers raise it at once; all_running_at_first starts false, so a first callback that never ran
// fails the test as well.
struct worker_run {
    std::atomic<int> calls{0};
    bool all_running_at_first = false;
};

void count_call(void* context) {
    ++static_cast<worker_run*>(context)->calls;
}

// Passed as the first callback: it records whether every slow thread had already begun when it was
// called.
void note_running_starts(void* context) {
    bool all = true;
    for (const slow_start& start : slow_starts) all = all && start.running;
    static_cast<worker_run*>(context)->all_running_at_first = all;
}

// Under Wine a thread's start waits on the server that opening map.txt may
// keep busy, so the calling thread makes map.txt (first) only once every
// thread it started runs.
TEST(RunOnWorkers, FirstRunsOnceEveryStartedThreadRuns) {
    slow_starts_used = 0;
    worker_run run;
    // Four workers are three started threads and the calling thread, hence three starts but four
    // calls of count_call.
    objmap::run_on_workers(4, count_call, &run, start_slowly, note_running_starts);
    EXPECT_EQ(slow_starts_used, 3);
    EXPECT_TRUE(run.all_running_at_first);
    EXPECT_EQ(run.calls, 4);
}

// Writes count vertices, each followed by a material line, and no faces. For 300 that is 10 * 20 +
// 90 * 21 + 200 * 22 = 6490 bytes, enough for dozens of parts at the sizes the failure tests use.
std::string numbered_vertices(int count) {
    std::string mesh;
    for (int i = 0; i < count; ++i) mesh += "v " + std::to_string(i) + " 2 3\nusemtl lava\n";
    return mesh;
}

TEST(ConvertMeshInParts, AReadErrorIsReportedOnceWithAPrefixOfTheOutput) {
    const std::string mesh = numbered_vertices(300);
    const std::string full = convert_whole(mesh).map_txt;
    // The first byte, the second, two places in between and the last byte of the mesh.
    for (int error_at : {0, 1, 700, 4000, static_cast<int>(mesh.size()) - 1}) {
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "error at " << error_at << ", " << threads << " threads");
            objmap_test::memory_file file;
            file.bytes = mesh;
            file.read_error_at = error_at;
            const objmap_test::conversion_outcome run = convert_in_parts(&file, plan_of(97, threads));
            EXPECT_EQ(run.status, objmap::status_input_failed);
            EXPECT_EQ(run.error, "map.obj: Input/output error\n");
            EXPECT_EQ(run.output, "");  // the counting pass reads it all
            // Compares the start of the full output, as long as what was written, with what was
            // written. An empty map.txt passes; a byte out of order or one too many doesn't.
            EXPECT_EQ(full.compare(0, run.map_txt.size(), run.map_txt), 0);
        }
    }
}

TEST(ConvertMeshInParts, AFailedWriteIsReportedOnceAndMapTxtHoldsWhatFitted) {
    const std::string mesh = numbered_vertices(300);
    const std::string full = convert_whole(mesh).map_txt;
    // From a sink that takes nothing to one that is a single byte too small for the whole output.
    for (std::size_t room : {std::size_t{0}, std::size_t{3}, std::size_t{100}, full.size() - 1}) {
        for (int threads : {1, 4}) {
            SCOPED_TRACE(testing::Message() << "room " << room << ", " << threads << " threads");
            objmap_test::memory_file file;
            file.bytes = mesh;
            const objmap_test::conversion_outcome run = convert_in_parts(&file, plan_of(61, threads), room);
            EXPECT_EQ(run.status, objmap::status_output_failed);
            EXPECT_EQ(run.error, "map.txt: No space left on device\n");
            // Exact, not just a prefix: the bytes that fit are the first ones of the whole, so no
            // later part may write past a part that failed.
            EXPECT_EQ(run.map_txt, full.substr(0, room));
        }
    }
}

TEST(ConvertMeshInParts, AMapTxtThatCantBeMadeIsReportedAndNothingIsCounted) {
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        objmap_test::memory_file file;
        file.bytes = numbered_vertices(300);
        objmap_test::memory_sink sink;
        // The sink refuses to be opened with this error, unlike the room limit above, which lets
        // it open and fill up.
        sink.refused = EACCES;
        const objmap_test::conversion_outcome run =
            objmap_test::convert_in_parts_in_memory(&file, &sink, plan_of(50, threads));
        EXPECT_EQ(run.status, objmap::status_output_failed);
        // The line with the counts is missing too, although the mesh itself is readable.
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.error, "map.txt: Permission denied\n");
        EXPECT_EQ(run.map_txt, "");
    }
}

// A mesh of 4 MiB or more on one worker: map.txt is made on a thread of its
// own while the mesh is counted, or by the worker itself when no thread
// starts; the same bytes and texts either way, and a map.txt that can't be
// made is reported as on several workers.
TEST(ConvertMeshInParts, OneWorkerMakesMapTxtAsideForALargeMesh) {
    std::string mesh;
    int lines = 0;
    // 9 << 19 is 4,718,592 bytes, 4.5 MiB, just past the 4 MiB from which map.txt is made aside.
    while (mesh.size() < (std::size_t{9} << 19)) {
        ++lines;
        mesh += "v " + std::to_string(lines) + ".5 2 3\nf " + std::to_string(lines) + " 1 2\n";
    }
    const std::string counts = std::to_string(lines);
    objmap::part_plan plan = objmap::one_part_plan();
    plan.start_thread = start_some_threads;
    std::string first_map_txt;
    // 0 comes first because that run's map.txt becomes the reference for the run with a thread.
    for (int startable : {0, 1}) {
        SCOPED_TRACE(startable);
        thread_starts_left = startable;
        objmap_test::memory_file file;
        file.bytes = mesh;
        const objmap_test::conversion_outcome run = convert_in_parts(&file, plan);
        EXPECT_EQ(run.status, objmap::status_success);
        EXPECT_EQ(run.output, "processing " + counts + " vertices and " + counts + " faces\n");
        EXPECT_EQ(run.error, "");
        if (startable == 0) first_map_txt = run.map_txt;
        EXPECT_TRUE(run.map_txt == first_map_txt);  // not printed: megabytes
        // Two empty outputs would be equal as well; this makes sure there is something to compare.
        EXPECT_GT(run.map_txt.size(), mesh.size());

        // The run above used up the start it was allowed, so the refused run needs its own.
        thread_starts_left = startable;
        objmap_test::memory_file refused_file;
        refused_file.bytes = mesh;
        objmap_test::memory_sink sink;
        sink.refused = EACCES;
        const objmap_test::conversion_outcome refused =
            objmap_test::convert_in_parts_in_memory(&refused_file, &sink, plan);
        EXPECT_EQ(refused.status, objmap::status_output_failed);
        EXPECT_EQ(refused.output, "");
        EXPECT_EQ(refused.error, "map.txt: Permission denied\n");
        EXPECT_EQ(refused.map_txt, "");
    }
}

// The input reads as before until it is rewound and as after from then on, so the counting pass
// and the converting pass see different texts. No read fails, yet the run has to end as a failed
// input.
TEST(ConvertMeshInParts, AMeshThatChangedBetweenThePassesIsReported) {
    struct change_case {
        std::string before;
        std::string after;
    };
    // Each line is 8 bytes, the part size used below, so each part holds exactly one line. In the
    // fourth case the second part counted a vertex and then finds a face, although the totals
    // agree.
    const std::string mesh = "v 1 2 3\nv 4 5 6\nf 1 2 3\nv 7 8 9\nf 1 2 3\n";
    // Lines start at 0, 8 and 40: the parts of 16 to 40 hold none.
    const std::string long_comment = "v 1 2 3\n#" + std::string(30, 'x') + "\nv 4 5 6\n";
    // In the last case both texts are 48 bytes long and end with the same line at 40, but \"v 9 9
    // 9\" now starts at 17, in the part from 16 to 24 that held no line start when it was counted.
    const change_case cases[] = {
        {mesh, "v 1 2 3\nf 1 2 3\nv 7 8 9\nf 1 2 3\n"},                 // a vertex fewer
        {mesh, "v 1 2 3\nv 4 5 6\nf 1 2 3 4\nv 7 8 9\nf 1 2 3\n"},     // a face record more
        {mesh, "v 1 2 3\nv 4 5 6\nf 1 2 3\nv 7 8 9\nf 1 2 3\nv 1\n"},  // still being written
        {mesh, "v 1 2 3\nf 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n"},       // the same counts, lines moved across parts
        {mesh, "v 1 2 3\nv 4 5 6\n"},                                  // cut short
        {"", "v 1 2 3\n"},                                              // written after it was counted
        // a line now starts in a part where none did
        {long_comment, "v 1 2 3\n#xxxxxxx\nv 9 9 9\n#" + std::string(13, 'x') + "\nv 4 5 6\n"},
    };
    for (const change_case& entry : cases) {
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << entry.after << threads << " threads");
            objmap_test::memory_file file;
            file.bytes = entry.before;
            file.after_rewind = entry.after;
            const objmap_test::conversion_outcome run = convert_in_parts(&file, plan_of(8, threads));
            EXPECT_EQ(run.status, objmap::status_input_failed);
            EXPECT_EQ(run.error, "map.obj: changed while it was being converted\n");
        }
    }
}

TEST(ConvertMeshInParts, APartThatNoLongerStartsAtALineStartIsAChange) {
    // The same counts, but the second part's first line now starts a byte later.
    objmap_test::memory_file file;
    file.bytes = "v 1 2 3\nv 4 5 6\n";
    // Both texts are 16 bytes with two vertices, so neither the length nor the counts give the
    // change away. The first line grew by a byte and the last line feed went, which moves the
    // second line from 8, where its part starts, to 9.
    file.after_rewind = "v 1 2 33\nv 4 5 6";
    const objmap_test::conversion_outcome run = convert_in_parts(&file, plan_of(8, 2));
    EXPECT_EQ(run.status, objmap::status_input_failed);
    EXPECT_EQ(run.error, "map.obj: changed while it was being converted\n");
    EXPECT_EQ(run.map_txt, "2\r\n1.00 2.00 33.00\r\n");  // the part before it, as it now reads
}

}  // namespace
