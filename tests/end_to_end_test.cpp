// The built objmap run for real in a fresh directory: map.txt, standard output,
// standard error and the exit status, byte for byte. Suites named PosixOnly*
// use what only a POSIX system can set up (links to devices, pipes, limits,
// closed descriptors).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/process_runner.h"

namespace {

using objmap_test::file_exists;
using objmap_test::read_file;
using objmap_test::run_objmap;
using objmap_test::run_options;
using objmap_test::run_result;
using objmap_test::write_file;

const std::string banner =
    "OBJ to map.txt converter\n\n-* export map.obj as a triangulated mesh\n"
    "-* make sure map.obj exists in the current directory\n\nGood luck!\n\n";
const std::string enter_prompt = "\n\t.....[enter].....";
const std::string old_map_txt = "old map, kept\r\n";

// Exit statuses as the shell sees -1 and -2.
constexpr int output_failed = 255;
constexpr int input_failed = 254;

// EXPECT_EQ for texts of megabytes, whose line diff would take too long:
// where they first differ, with a little of each from there.
void expect_same_text(const std::string& actual, const std::string& expected) {
    if (actual == expected) return;
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    ADD_FAILURE() << "the texts (" << actual.size() << " and " << expected.size() << " bytes) differ from byte "
                  << at << ": " << testing::PrintToString(actual.substr(at, 80)) << " where "
                  << testing::PrintToString(expected.substr(at, 80)) << " was expected";
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { directory = objmap_test::make_temporary_directory(); }
    void TearDown() override { objmap_test::remove_tree(directory); }
    std::string path(const std::string& name) const { return directory + "/" + name; }
    run_result run(const run_options& options = {}) const { return run_objmap(directory, options); }

    // map.obj can't be opened: the banner, the report, the prompt, status -2;
    // no map.txt is created, and an existing one is left as it was.
    void expect_map_obj_refused(const std::string& report, const run_options& options = {}) const {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(existing ? "with an old map.txt" : "without map.txt");
            if (existing) write_file(path("map.txt"), old_map_txt);
            const run_result result = run(options);
            EXPECT_EQ(result.status, input_failed);
            EXPECT_EQ(result.output, banner + enter_prompt);
            EXPECT_EQ(result.error, report);
            if (existing) {
                EXPECT_EQ(read_file(path("map.txt")), old_map_txt);
            } else {
                EXPECT_FALSE(file_exists(path("map.txt")));
            }
        }
    }

    // Standard output and standard error on one pipe, as on one terminal: a
    // report comes after every line shown before it, and before the prompt.
    // part_way: the failure comes after lines were shown.
    void expect_report_after_lines_before_it(run_options options, bool part_way) const {
        const run_result apart = run(options);
        ASSERT_GE(apart.output.size(), enter_prompt.size());
        ASSERT_NE(apart.error, "");
        options.error_on_output = true;
        const run_result together = run(options);
        EXPECT_EQ(together.status, apart.status);
        expect_same_text(together.output,
                         apart.output.substr(0, apart.output.size() - enter_prompt.size()) + apart.error + enter_prompt);
        if (part_way) {
            EXPECT_NE(apart.output.find("material unknown: usemtl lava 1\n"), std::string::npos);
        }
    }

    std::string directory;
};

// Several megabytes, so the tool converts it in parts on every CPU it may
// use: every kind of line, materials known and unknown, relative indices,
// polygons, vertex and face lines that take what they don't supply from the
// lines before, CR LF lines and over-long ones.
std::string large_mesh() {
    const char* const materials[] = {"usemtl ocean\n", "usemtl lava\n", "usemtl snowy_plain\r\n", "# usemtl forest\n"};
    std::string mesh = "\xEF\xBB\xBF# a large mesh\n";
    for (int i = 0; i < 250000; ++i) {
        const std::string n = std::to_string(i);
        mesh += "v " + n + ".125 -" + n + ".5 " + std::to_string(i % 997) + "e-2\n";
        if (i % 7 == 0) mesh += "vt 0.5 0.5\nvn 0 0 1\n";
        if (i % 11 == 0) mesh += "v " + n + "\n";
        if (i % 5000 == 0) mesh += materials[(i / 5000) % 4];
        if (i % 3001 == 0) mesh += "# " + std::string(3000, 'x') + " v 1 2 3\n";
        if (i < 3) continue;
        if (i % 13 == 0) {
            mesh += "f -1 -2/1 -3//1 -4/1/1\r\n";
        } else if (i % 17 == 0) {
            mesh += "f " + n + "\n";
        } else {
            mesh += "f " + n + " " + std::to_string(i - 1) + " " + std::to_string(i - 2) + "\n";
        }
    }
    return mesh;
}

TEST_F(EndToEnd, ConvertsTheExampleMap) {
    write_file(path("map.obj"), read_file(OBJMAP_SOURCE_DIR "/examples/map.obj"));
    const run_result result = run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output,
              banner + "processing 16 vertices and 18 faces\nmaterial unknown: usemtl lava\n" + enter_prompt);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(read_file(path("map.txt")), read_file(OBJMAP_SOURCE_DIR "/examples/expected-map.txt"));
}

TEST_F(EndToEnd, ReplacesAnOldMapTxt) {
    write_file(path("map.obj"), "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n");
    write_file(path("map.txt"), std::string(10000, 'x'));
    const run_result result = run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, banner + "processing 3 vertices and 1 faces\n" + enter_prompt);
    EXPECT_EQ(read_file(path("map.txt")),
              "3\r\n1.00 2.00 3.00\r\n4.00 5.00 6.00\r\n7.00 8.00 9.00\r\n1\r\n  15 0  3  0  1  2\r\n");
}

TEST_F(EndToEnd, AnEmptyMapObjGivesTheOneCountLine) {
    write_file(path("map.obj"), "");
    const run_result result = run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, banner + "processing 0 vertices and 0 faces\n" + enter_prompt);
    EXPECT_EQ(read_file(path("map.txt")), "0\r\n");
}

TEST_F(EndToEnd, NoMapObj) {
    expect_map_obj_refused("map.obj: No such file or directory\n");
}

TEST_F(EndToEnd, MapObjIsADirectory) {
    ASSERT_EQ(mkdir(path("map.obj").c_str(), 0755), 0);
    expect_map_obj_refused("map.obj: Is a directory\n");
}

TEST_F(EndToEnd, MapTxtIsADirectory) {
    ASSERT_EQ(mkdir(path("map.txt").c_str(), 0755), 0);
    for (const std::string& mesh : {std::string("v 1 2 3\n"), large_mesh()}) {
        SCOPED_TRACE(mesh.size());
        write_file(path("map.obj"), mesh);
        const run_result result = run();
        EXPECT_EQ(result.status, output_failed);
        EXPECT_EQ(result.output, banner + enter_prompt);
        EXPECT_EQ(result.error, "map.txt: Is a directory\n");
    }
}

// A map.txt that leads to map.obj: creating it would empty map.obj too.
TEST_F(EndToEnd, MapTxtIsMapObjItself) {
    const std::string mesh = read_file(OBJMAP_SOURCE_DIR "/examples/map.obj");
    struct link_case {
        const char* name;
        int (*make)(const char* target, const char* link_name);
    };
    for (const link_case& entry : {link_case{"hard link", link}, link_case{"symbolic link", symlink}}) {
        SCOPED_TRACE(entry.name);
        write_file(path("map.obj"), mesh);
        ASSERT_EQ(entry.make(path("map.obj").c_str(), path("map.txt").c_str()), 0);
        const run_result result = run();
        EXPECT_EQ(result.status, output_failed);
        EXPECT_EQ(result.output, banner + enter_prompt);
        EXPECT_EQ(result.error, "map.txt: is the same file as map.obj\n");
        EXPECT_EQ(read_file(path("map.obj")), mesh);
        ASSERT_EQ(unlink(path("map.txt").c_str()), 0);
    }
}

// However standard input stands, the prompt is the last text and the run ends.
TEST_F(EndToEnd, EndsOnALineOrTheEndOfStandardInput) {
    write_file(path("map.obj"), "v 1 2 3\n");
    for (objmap_test::standard_input input : {objmap_test::standard_input::one_line,
                                              objmap_test::standard_input::at_end,
                                              objmap_test::standard_input::closed}) {
        SCOPED_TRACE(static_cast<int>(input));
        run_options options;
        options.input = input;
        const run_result result = run(options);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, banner + "processing 1 vertices and 0 faces\n" + enter_prompt);
    }
}

// A console where nobody answers: the run waits at the prompt, and ends once
// standard input reaches its end.
TEST_F(EndToEnd, WaitsAtThePromptUntilStandardInputEnds) {
    write_file(path("map.obj"), "v 1 2 3\n");
    run_options options;
    options.input = objmap_test::standard_input::silent;
    options.silent_until = enter_prompt;
    const run_result result = run(options);
    EXPECT_TRUE(result.was_waiting);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, banner + "processing 1 vertices and 0 faces\n" + enter_prompt);
}

class PosixOnlyEndToEnd : public EndToEnd {};

TEST_F(EndToEnd, MapObjIsAPipe) {
    ASSERT_EQ(mkfifo(path("map.obj").c_str(), 0644), 0);
    expect_map_obj_refused("map.obj: Illegal seek\n");
}

TEST_F(PosixOnlyEndToEnd, MapObjCantBeReadPartWay) {
    // Reading this process's own memory from address 0 fails with EIO.
    ASSERT_EQ(symlink("/proc/self/mem", path("map.obj").c_str()), 0);
    const run_result result = run();
    EXPECT_EQ(result.status, input_failed);
    EXPECT_EQ(result.output, banner + enter_prompt);
    EXPECT_EQ(result.error, "map.obj: Input/output error\n");
}

// Started without standard input and output (and error), the run keeps its
// files off their numbers: map.txt is a normal run's, the console texts are
// lost. (Wine itself can't start with its descriptors closed.)
TEST_F(PosixOnlyEndToEnd, ConsoleStreamsClosed) {
    write_file(path("map.obj"), read_file(OBJMAP_SOURCE_DIR "/examples/map.obj"));
    for (bool error_closed : {false, true}) {
        SCOPED_TRACE(error_closed ? "0, 1 and 2 closed" : "0 and 1 closed");
        run_options options;
        options.input = objmap_test::standard_input::closed;
        options.output_closed = true;
        options.error_closed = error_closed;
        const run_result result = run(options);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(read_file(path("map.txt")), read_file(OBJMAP_SOURCE_DIR "/examples/expected-map.txt"));
    }
}

// With standard output and error closed, the report of map.obj's failure is
// lost rather than written into map.txt.
TEST_F(PosixOnlyEndToEnd, AFailureReportToClosedStreamsIsLost) {
    ASSERT_EQ(symlink("/proc/self/mem", path("map.obj").c_str()), 0);
    run_options options;
    options.output_closed = true;
    options.error_closed = true;
    const run_result result = run(options);
    EXPECT_EQ(result.status, input_failed);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(read_file(path("map.txt")), "");
}

// File modes bind users other than root: run as root, the program drops to
// another user for these.
run_options without_root() {
    run_options options;
    options.without_root = true;
    return options;
}

TEST_F(PosixOnlyEndToEnd, MapObjWithoutReadPermission) {
    ASSERT_EQ(chmod(directory.c_str(), 0777), 0);
    write_file(path("map.obj"), "v 1 2 3\n");
    ASSERT_EQ(chmod(path("map.obj").c_str(), 0), 0);
    expect_map_obj_refused("map.obj: Permission denied\n", without_root());
}

TEST_F(PosixOnlyEndToEnd, MapTxtReadOnly) {
    ASSERT_EQ(chmod(directory.c_str(), 0777), 0);
    write_file(path("map.txt"), old_map_txt);
    ASSERT_EQ(chmod(path("map.txt").c_str(), 0444), 0);
    for (const std::string& mesh : {std::string("v 1 2 3\n"), large_mesh()}) {
        SCOPED_TRACE(mesh.size());
        write_file(path("map.obj"), mesh);
        const run_result result = run(without_root());
        EXPECT_EQ(result.status, output_failed);
        EXPECT_EQ(result.output, banner + enter_prompt);
        EXPECT_EQ(result.error, "map.txt: Permission denied\n");
        EXPECT_EQ(read_file(path("map.txt")), old_map_txt);
    }
}

std::string mesh_of_vertices(int count) {
    std::string mesh;
    for (int i = 0; i < count; ++i) mesh += "v 1.5 2.5 3.5\n";
    return mesh;
}

TEST_F(EndToEnd, MapTxtOnAFullDevice) {
    write_file(path("map.obj"), mesh_of_vertices(100000));
    ASSERT_EQ(symlink("/dev/full", path("map.txt").c_str()), 0);
    const run_result result = run();
    EXPECT_EQ(result.status, output_failed);
    EXPECT_EQ(result.output, banner + "processing 100000 vertices and 0 faces\n" + enter_prompt);
    EXPECT_EQ(result.error, "map.txt: No space left on device\n");
}

TEST_F(PosixOnlyEndToEnd, MapTxtBeyondTheFileSizeLimit) {
    write_file(path("map.obj"), mesh_of_vertices(100000));
    run_options options;
    options.file_size_limit = 50000;
    const run_result result = run(options);
    EXPECT_EQ(result.status, output_failed);
    EXPECT_EQ(result.error, "map.txt: File too large\n");
    EXPECT_EQ(read_file(path("map.txt")).size(), 50000u);
}

// Held in its first write, the banner, with its libraries loaded: the limit is
// lowered from outside, so the dynamic loader's own opens are not hit.
run_options with_handle_limit(long limit) {
    run_options options;
    options.pause_at_write_of = banner.size();
    options.pause_action = [limit](pid_t child) {
        const rlimit handles{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        ASSERT_EQ(prlimit(child, RLIMIT_NOFILE, &handles, nullptr), 0);
    };
    return options;
}

TEST_F(PosixOnlyEndToEnd, NoFileHandleLeft) {
    write_file(path("map.obj"), "v 1 2 3\n");
    // Standard input, output and error only.
    expect_map_obj_refused("map.obj: Too many open files\n", with_handle_limit(3));
    // map.obj, then nothing for map.txt.
    const run_result result = run(with_handle_limit(4));
    EXPECT_EQ(result.status, output_failed);
    EXPECT_EQ(result.error, "map.txt: Too many open files\n");
    EXPECT_EQ(read_file(path("map.txt")), old_map_txt);
}

// Held in its counts report, between the two passes, while map.obj changes.
TEST_F(PosixOnlyEndToEnd, MapObjChangedBetweenThePasses) {
    const std::string counts_report = "processing 3 vertices and 1 faces\n";
    const std::string changed_cases[] = {
        "v 1 2 3\nf 1 2 3\n",
        "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3 4\n",
        "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\nv 1 1 1\n",
    };
    for (const std::string& changed : changed_cases) {
        SCOPED_TRACE(changed);
        write_file(path("map.obj"), "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n");
        run_options options;
        options.pause_after_output = banner.size();
        options.pause_at_write_of = counts_report.size();
        options.pause_action = [this, changed](pid_t) { write_file(path("map.obj"), changed); };
        const run_result result = run(options);
        EXPECT_EQ(result.status, input_failed);
        EXPECT_EQ(result.output, banner + counts_report + enter_prompt);
        EXPECT_EQ(result.error, "map.obj: changed while it was being converted\n");
    }
}

run_options on_one_cpu() {
    run_options options;
    options.on_one_cpu = true;
    return options;
}

// Several megabytes of vertex lines, each after a material line of a name of
// its own that holds no known word, so a run on every CPU goes in parts.
std::string mesh_of_unknown_materials(int count, std::string* shown) {
    std::string mesh;
    for (int i = 0; i < count; ++i) {
        const std::string material = "usemtl lava " + std::to_string(i) + "\n";
        mesh += material + "v 1 2 3\n";
        *shown += "material unknown: " + material;
    }
    return mesh;
}

// Standard output's lines are written in blocks: all of them, in order, on one CPU and in parts.
TEST_F(EndToEnd, ManyUnknownMaterialsAreEachShown) {
    std::string shown;
    write_file(path("map.obj"), mesh_of_unknown_materials(200000, &shown));
    for (bool one_cpu : {true, false}) {
        SCOPED_TRACE(one_cpu ? "one CPU" : "every CPU");
        const run_result result = run(one_cpu ? on_one_cpu() : run_options());
        EXPECT_EQ(result.status, 0);
        expect_same_text(result.output, banner + "processing 200000 vertices and 0 faces\n" + shown + enter_prompt);
        EXPECT_EQ(result.error, "");
    }
}

TEST_F(EndToEnd, AReportOnTheSameTerminalComesAfterTheLinesBeforeIt) {
    {
        SCOPED_TRACE("no map.obj");
        expect_report_after_lines_before_it(run_options(), false);
    }
    SCOPED_TRACE("map.txt on a full device");
    std::string shown;
    write_file(path("map.obj"), mesh_of_unknown_materials(200000, &shown));
    ASSERT_EQ(symlink("/dev/full", path("map.txt").c_str()), 0);
    // On one CPU the records fill their buffer part-way; in parts the count line already fails.
    expect_report_after_lines_before_it(on_one_cpu(), true);
    expect_report_after_lines_before_it(run_options(), false);
}

TEST_F(PosixOnlyEndToEnd, AReportBeyondTheFileSizeLimitComesAfterTheLinesBeforeIt) {
    std::string shown;
    write_file(path("map.obj"), mesh_of_unknown_materials(200000, &shown));
    for (bool one_cpu : {true, false}) {
        SCOPED_TRACE(one_cpu ? "one CPU" : "every CPU");
        run_options options = one_cpu ? on_one_cpu() : run_options();
        options.file_size_limit = 1500000;
        expect_report_after_lines_before_it(options, true);
    }
}

TEST_F(EndToEnd, ALargeMeshOnEveryCpuEqualsItsRunOnOne) {
    write_file(path("map.obj"), large_mesh());
    const run_result one = run(on_one_cpu());
    const std::string one_map_txt = read_file(path("map.txt"));
    const run_result every = run();
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(every.status, 0);
    EXPECT_EQ(every.output, one.output);
    EXPECT_EQ(every.error, "");
    EXPECT_EQ(read_file(path("map.txt")), one_map_txt);
    EXPECT_NE(one.output.find("material unknown: usemtl lava\n"), std::string::npos);
}

// The console texts of a failed run up to the failure: the banner, the counts and the prompt.
void expect_counts_then_prompt(const run_result& result) {
    EXPECT_EQ(result.output.compare(0, banner.size(), banner), 0);
    EXPECT_EQ(result.output.compare(banner.size(), 11, "processing "), 0);
    ASSERT_GE(result.output.size(), enter_prompt.size());
    EXPECT_EQ(result.output.substr(result.output.size() - enter_prompt.size()), enter_prompt);
}

TEST_F(EndToEnd, ALargeMeshOnAFullDevice) {
    write_file(path("map.obj"), large_mesh());
    ASSERT_EQ(symlink("/dev/full", path("map.txt").c_str()), 0);
    for (bool one_cpu : {true, false}) {
        SCOPED_TRACE(one_cpu ? "one CPU" : "every CPU");
        const run_result result = run(one_cpu ? on_one_cpu() : run_options());
        EXPECT_EQ(result.status, output_failed);
        expect_counts_then_prompt(result);
        EXPECT_EQ(result.error, "map.txt: No space left on device\n");
    }
}

TEST_F(PosixOnlyEndToEnd, ALargeMeshBeyondTheFileSizeLimit) {
    write_file(path("map.obj"), large_mesh());
    ASSERT_EQ(run().status, 0);
    const std::string whole = read_file(path("map.txt"));
    for (long limit : {1L, 3000000L}) {
        for (bool one_cpu : {true, false}) {
            SCOPED_TRACE(testing::Message() << limit << (one_cpu ? " one CPU" : " every CPU"));
            run_options options = one_cpu ? on_one_cpu() : run_options();
            options.file_size_limit = limit;
            const run_result result = run(options);
            EXPECT_EQ(result.status, output_failed);
            expect_counts_then_prompt(result);
            EXPECT_EQ(result.error, "map.txt: File too large\n");
            EXPECT_EQ(read_file(path("map.txt")), whole.substr(0, static_cast<std::size_t>(limit)));
        }
    }
}

TEST_F(PosixOnlyEndToEnd, ALargeMeshChangedBetweenThePasses) {
    const std::string mesh = large_mesh();
    const std::string middle_line_dropped =
        mesh.substr(0, mesh.find('\n', mesh.size() / 2)) + mesh.substr(mesh.find('\n', mesh.size() / 2 + 200));
    const std::string changed_cases[] = {
        middle_line_dropped,
        mesh + "v 1 2 3\n",               // still being written
        mesh.substr(0, mesh.size() / 3),  // cut short
    };
    write_file(path("map.obj"), mesh);
    const std::string output = run().output;
    const std::string counts_report = output.substr(banner.size(), output.find('\n', banner.size()) + 1 - banner.size());
    for (const std::string& changed : changed_cases) {
        for (bool one_cpu : {true, false}) {
            SCOPED_TRACE(testing::Message() << changed.size() << (one_cpu ? " one CPU" : " every CPU"));
            write_file(path("map.obj"), mesh);
            run_options options = one_cpu ? on_one_cpu() : run_options();
            options.pause_after_output = banner.size();
            options.pause_at_write_of = counts_report.size();
            options.pause_action = [this, &changed](pid_t) { write_file(path("map.obj"), changed); };
            const run_result result = run(options);
            EXPECT_EQ(result.status, input_failed);
            expect_counts_then_prompt(result);
            EXPECT_EQ(result.error, "map.obj: changed while it was being converted\n");
        }
    }
}

}  // namespace
