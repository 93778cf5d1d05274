// The built objmap-reverse run for real in a fresh directory, and with the
// built objmap: map.txt written back as an OBJ mesh that objmap converts into
// the same map.txt, its console texts and status, and the files it leaves.
// OBJMAP_REVERSE_EXECUTABLE names another build to test (the Windows one
// under OBJMAP_LAUNCHER); OBJMAP_REAL_OBJ_DIR a folder of OBJ files to take
// through the round trip.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/process_runner.h"

namespace {

using objmap_test::file_exists;
using objmap_test::read_file;
using objmap_test::run_options;
using objmap_test::run_result;
using objmap_test::write_file;

// Each test works in a fresh temporary directory: it plants map.txt and any old outputs there,
// runs the built program as a child process, then compares its exit status, both output streams
// and the directory's listing. The round trip adds a second program: objmap converts the mesh
// written back, in another directory, and its map.txt must equal the one the test began with. The
// helpers leave their files in place, so a later run in the same test sees what an earlier one
// wrote. Console texts are compared whole in many tests, put together from the title, the expected
// report and the closing prompt.
const std::string title = "objmap-reverse: map.txt back into an OBJ mesh\n\n";
// Ends standard output in the runs without options, refused ones included. Standard input is an
// empty pipe by default, so the prompt meets the end of input and the run finishes unattended.
const std::string enter_prompt = "\n\t.....[enter].....";
// Planted before runs that must fail. Finding exactly these bytes afterwards shows that the old
// file was neither replaced nor cut short.
const std::string old_mesh = "# an old mesh, kept\n";
const std::string old_library = "# an old library, kept\n";

// Exit statuses as the shell sees -1 and -2.
constexpr int output_failed = 255;
// An exit status keeps only the low eight bits, so -2 arrives as 256 - 2 = 254 and -1 as 255. The
// -1 that run_result::status can hold is something else: the child was killed by a signal.
constexpr int input_failed = 254;

// The result becomes options.program, which run_objmap executes after changing into the test's
// directory. A relative path with a slash in it would be looked up from there, so the variable
// should hold an absolute one.
std::string reverse_under_test() {
    const char* chosen = std::getenv("OBJMAP_REVERSE_EXECUTABLE");
    // A variable that is set but empty counts as not set.
    return chosen != nullptr && *chosen != '\0' ? chosen : OBJMAP_BUILT_REVERSE;
}

// Owns one temporary directory per test. GoogleTest makes a new fixture object for each test, so
// no files pass from one test to another.
class ReverseEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { directory = objmap_test::make_temporary_directory(); }
    // Runs after a failed ASSERT too. remove_tree gives the owner's rights back to the directory
    // first, so a test that stops while it is read-only is still cleaned up.
    void TearDown() override { objmap_test::remove_tree(directory); }
    std::string path(const std::string& name) const { return directory + "/" + name; }

    // Takes the options by value and overwrites program and arguments in them; the other settings
    // reach run_objmap as the caller chose them. The result must be checked by the caller, since a
    // failing program throws nothing.
    run_result run_reverse(std::vector<std::string> arguments = {}, run_options options = {}) const {
        // Without this run_objmap would start objmap itself. OBJMAP_LAUNCHER still goes before the
        // program, because without_launcher is left as it was.
        options.program = reverse_under_test();
        options.arguments = std::move(arguments);
        return objmap_test::run_objmap(directory, options);
    }

    // objmap on mesh in a directory of its own: its map.txt, or "" when it fails.
    static std::string convert(const std::string& mesh, int* status = nullptr) {
        // A second directory keeps objmap's own map.obj and map.txt apart from the map.txt the
        // test is comparing with.
        const std::string folder = objmap_test::make_temporary_directory();
        write_file(folder + "/map.obj", mesh);
        const run_result result = objmap_test::run_objmap(folder);
        if (status != nullptr) *status = result.status;
        // The empty string can't be mistaken for a good result: even a mesh without vertices gives
        // a map.txt with a count line.
        const std::string map_txt = result.status == 0 ? read_file(folder + "/map.txt") : "";
        objmap_test::remove_tree(folder);
        return map_txt;
    }

    // Lists whatever the directory holds, so a temporary file left behind makes a comparison fail.
    // As a set it doesn't depend on the order in which the system lists entries.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            // The copy a run as another user runs, where that user may run it.
            if (entry.path().filename() != "objmap-under-test") found.insert(entry.path().filename().string());
        }
        return found;
    }

    // map.txt back as an OBJ mesh and to map.txt again: the same bytes.
    void expect_round_trip(const std::string& map_txt, run_options options = {}) const {
        // Replaces the map.txt of an earlier call, so one test can take several maps through in
        // turn.
        write_file(path("map.txt"), map_txt);
        const run_result result = run_reverse({}, options);
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_EQ(result.status, 0) << result.error;
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(read_file(path("map.txt")), map_txt);
        // Compared inside EXPECT_TRUE, so a mismatch in a map of several megabytes doesn't print
        // both texts. The options given apply to the reversal only; objmap runs with the default
        // ones.
        EXPECT_TRUE(convert(read_file(path("map-from-txt.obj"))) == map_txt);
    }

    // map.txt is not turned back: the report, status -2, and the old outputs
    // as they were, with no other file beside them.
    void expect_map_txt_refused(const std::string& report) const {
        // Planted anew on each call, so the helper can be called in a loop. map.txt is left to the
        // caller, who may also leave it out.
        write_file(path("map-from-txt.obj"), old_mesh);
        write_file(path("map-from-txt.mtl"), old_library);
        // Taken after planting and before the run, so it covers both old outputs and whatever
        // stands as map.txt, be it a file, a directory or nothing.
        const std::set<std::string> before = names();
        const run_result result = run_reverse();
        EXPECT_EQ(result.status, input_failed);
        // Nothing stands between title and prompt: the report goes to standard error alone.
        EXPECT_EQ(result.output, title + enter_prompt);
        EXPECT_EQ(result.error, report);
        EXPECT_EQ(names(), before);
        EXPECT_EQ(read_file(path("map-from-txt.obj")), old_mesh);
        EXPECT_EQ(read_file(path("map-from-txt.mtl")), old_library);
    }

    // Set by SetUp, without a slash at its end; path() puts one in.
    std::string directory;
};

// The same fixture under a second suite name, so that a GoogleTest filter can leave these tests
// out. They rely on symbolic links, permission bits and a file size limit.
class PosixOnlyReverseEndToEnd : public ReverseEndToEnd {};

TEST_F(ReverseEndToEnd, TurnsTheExampleMapBackAndObjmapGivesTheSameMapTxt) {
    const std::string map_txt = read_file(OBJMAP_SOURCE_DIR "/examples/expected-map.txt");
    write_file(path("map.txt"), map_txt);
    // A bystander: the program writes map-from-txt.obj, and a map.obj already there must keep its
    // bytes.
    write_file(path("map.obj"), "# not touched\n");
    const run_result result = run_reverse();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, "");
    // The numbers hang together: 4 + 2 + 4 + 2 + 2 + 2 + 2 = 18 triangles, and the seven code
    // lines are the 7 materials.
    EXPECT_EQ(result.output, title +
                                 "map.txt: 16 vertices, 18 triangles\n"
                                 "triangles by terrain code and material:\n"
                                 "   0 ocean: 4\n"
                                 "   1 mountain: 2\n"
                                 "   3 plain: 4\n"
                                 "   8 river: 2\n"
                                 "   9 mountain_forest: 2\n"
                                 "  11 forest: 2\n"
                                 "  15 deep_ocean: 2\n"
                                 "triangles with an index outside the 16 vertices, kept as they are: none\n"
                                 "\n"
                                 "written: map-from-txt.obj and map-from-txt.mtl (7 materials)\n"
                                 "objmap turns map-from-txt.obj, renamed map.obj, back into this map.txt\n" +
                                 enter_prompt);
    EXPECT_EQ(names(), (std::set<std::string>{"map.obj", "map.txt", "map-from-txt.obj", "map-from-txt.mtl"}));
    EXPECT_EQ(read_file(path("map.txt")), map_txt);
    EXPECT_EQ(read_file(path("map.obj")), "# not touched\n");
    const std::string mesh = read_file(path("map-from-txt.obj"));
    // Cuts the mesh at its first vertex line, which leaves only the two header lines.
    EXPECT_EQ(mesh.substr(0, mesh.find("v ")),
              "# map.txt as an OBJ mesh: each material names the terrain code of its faces\n"
              "mtllib map-from-txt.mtl\n");
    EXPECT_EQ(convert(mesh), map_txt);
    const std::string library = read_file(path("map-from-txt.mtl"));
    for (const char* name : {"ocean", "mountain", "plain", "river", "mountain_forest", "forest", "deep_ocean"}) {
        // The line feed and "Kd " after the name make the match exact; without them "mountain"
        // would also be found in "mountain_forest".
        EXPECT_NE(library.find(std::string("\nnewmtl ") + name + "\nKd "), std::string::npos) << name;
    }
}

TEST_F(ReverseEndToEnd, ReplacesOldOutputs) {
    // Far longer than the new files, so writing over the start without cutting the rest off would
    // leave a tail of x.
    write_file(path("map-from-txt.obj"), std::string(100000, 'x'));
    write_file(path("map-from-txt.mtl"), std::string(100000, 'x'));
    expect_round_trip("3\r\n1.00 2.00 3.00\r\n4.00 5.00 6.00\r\n7.00 8.00 9.00\r\n1\r\n  15 0  3  0  1  2\r\n");
    EXPECT_EQ(read_file(path("map-from-txt.mtl")).substr(0, 1), "#");
    EXPECT_EQ(names(), (std::set<std::string>{"map.txt", "map-from-txt.obj", "map-from-txt.mtl"}));
}

// Vertices after faces, every code, runs of one code, indices outside the
// vertices, polygons, held values, infinities: objmap's map.txt comes back.
TEST_F(ReverseEndToEnd, GeneratedMeshesComeBack) {
    // The first vertex gives the two infinities, as 1e39 is beyond single precision. The last face
    // reaches outside the three vertices known at that point.
    std::string mesh = "v 1e39 -1e39 0\nv -0 1e20 3.4e38\nv 0.125 -0.125 2.675\nf 1 2 3\nf 0 5 -9\n";
    const char* const materials[] = {"deep_ocean", "ocean", "steppe_mountain", "mountain_forest", "mountain",
                                     "steppe_forest", "desert_forest", "snow_forest", "forest", "steppe",
                                     "plain", "snow", "desert", "river", "ford", "lava"};
    for (int i = 0; i < 2000; ++i) {
        mesh += "v " + std::to_string(i) + ".25 " + std::to_string(i % 13) + " -" + std::to_string(i % 7) + ".5\n";
        if (i % 100 == 0) mesh += std::string("usemtl ") + materials[(i / 100) % 16] + "\n";
        // Four corners make two triangles. Iteration i has i + 4 vertices behind it, so corner i +
        // 3 exists, and -2 counts back from the newest one.
        if (i > 3) mesh += "f " + std::to_string(i) + " -2 " + std::to_string(i + 3) + "/1/1 7\n";
    }
    int status = -1;
    const std::string map_txt = convert(mesh, &status);
    ASSERT_EQ(status, 0);
    expect_round_trip(map_txt);
    // A second run on the same map.txt, because expect_round_trip doesn't hand out the console
    // text.
    const std::string output = run_reverse().output;
    EXPECT_NE(output.find("infinite vertex values, written as 1e39 to come back: 2, on line 2\n"), std::string::npos)
        << output;
    // ford is entry 14, in force for i from 1400 to 1499: 100 faces of two triangles each. The
    // list starts over at 1600 and ends with entry 3, so ford isn't met again.
    EXPECT_NE(output.find("   7 ford: 200\n"), std::string::npos) << output;
}

// A code that no keyword gives: its faces get code 0 from objmap, and nothing
// else changes.
TEST_F(ReverseEndToEnd, ACodeNoKeywordGivesIsSaidAndComesBackAsOcean) {
    const std::string head = "3\r\n1.00 2.00 3.00\r\n4.00 5.00 6.00\r\n7.00 8.00 9.00\r\n3\r\n";
    write_file(path("map.txt"), head + "  6 0  3  0  1  2\r\n  15 0  3  0  1  2\r\n  6 0  3  0  1  3\r\n");
    const run_result result = run_reverse();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, title +
                                 "map.txt: 3 vertices, 3 triangles\n"
                                 "triangles by terrain code and material:\n"
                                 "  15 deep_ocean: 1\n"
                                 "codes that no keyword gives (objmap gives their triangles code 0, as ocean):\n"
                                 "   6 as code_6: 2, on lines 6, 8\n"
                                 "triangles with an index outside the 3 vertices, kept as they are: 1, on line 8\n"
                                 "\n"
                                 "written: map-from-txt.obj and map-from-txt.mtl (2 materials)\n"
                                 "objmap turns map-from-txt.obj, renamed map.obj, back into this map.txt, apart "
                                 "from the lines listed above\n" +
                                 enter_prompt);
    // Only the two codes 6 turn into 0; the outside index 3 comes back unchanged.
    EXPECT_EQ(convert(read_file(path("map-from-txt.obj"))),
              head + "  0 0  3  0  1  2\r\n  15 0  3  0  1  2\r\n  0 0  3  0  1  3\r\n");
}

TEST_F(ReverseEndToEnd, NoMapTxt) {
    expect_map_txt_refused("map.txt: No such file or directory\n");
}

TEST_F(ReverseEndToEnd, MapTxtIsADirectory) {
    // Must succeed, or the run would meet a missing map.txt and give the other report.
    ASSERT_EQ(mkdir(path("map.txt").c_str(), 0755), 0);
    expect_map_txt_refused("map.txt: Is a directory\n");
}

// What is no map.txt is named by its line, and nothing is written: with a
// file large enough to be read in several reads, the mesh made so far goes.
TEST_F(ReverseEndToEnd, ANoMapTxtIsRefusedByItsLineLeavingNothingBehind) {
    std::string many = "300000\r\n";
    for (int i = 0; i < 300000; ++i) many += "1.00 2.00 3.00\r\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string report;
    } cases[] = {
        {"an OBJ mesh", "v 1 2 3\n", "map.txt: line 1: ends with a line feed alone, not CR LF\n"},
        {"empty", "", "map.txt: line 1: the file is empty, with no vertex count\n"},
        {"cut short", many.substr(0, many.size() - 7), "map.txt: line 300001: ends without CR LF: the file is cut short\n"},
        {"a count too many", many + "1\r\n", "map.txt: line 300002: the face count line has no face record after it\n"},
        {"a record too many", many + "1.00 2.00 3.00\r\n",
         "map.txt: line 300002: one vertex record more than the 300000 that line 1 counts\n"},
        {"not text", std::string("1\r\n1.00 2.00 \x80.00\r\n"), "map.txt: line 2: holds a byte that is not text (0x80)\n"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // expect_map_txt_refused leaves map.txt alone, so each case puts its own in place first.
        write_file(path("map.txt"), entry.bytes);
        expect_map_txt_refused(entry.report);
        EXPECT_EQ(read_file(path("map.txt")), entry.bytes);
    }
}

// An output that can't be put in place: its report, status -1, nothing else
// written, and no temporary file left.
TEST_F(ReverseEndToEnd, AnOutputThatIsADirectoryIsReportedAndNothingIsWritten) {
    write_file(path("map.txt"), read_file(OBJMAP_SOURCE_DIR "/examples/expected-map.txt"));
    // In the second turn only the library is blocked, and the mesh must not appear either: the two
    // outputs are put in place together or not at all.
    for (const char* name : {"map-from-txt.obj", "map-from-txt.mtl"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(mkdir(path(name).c_str(), 0755), 0);
        const run_result result = run_reverse();
        EXPECT_EQ(result.status, output_failed);
        EXPECT_EQ(result.output, title + enter_prompt);
        EXPECT_EQ(result.error, std::string(name) + ": Is a directory\n");
        EXPECT_EQ(names(), (std::set<std::string>{"map.txt", name}));
        // rmdir removes only an empty directory, so it also shows that nothing was written inside,
        // and it clears the way for the other name.
        ASSERT_EQ(rmdir(path(name).c_str()), 0);
    }
}

TEST_F(ReverseEndToEnd, OptionsAsThePreviewsOnes) {
    const run_result help = run_reverse({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.substr(0, 22), "usage: objmap-reverse\n");
    EXPECT_NE(help.output.find("map-from-txt.obj"), std::string::npos);
    const run_result version = run_reverse({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.substr(0, 15), "objmap-reverse ");
    // A wrong option gives status 1, apart from the 254 and 255 of failed files, and its usage
    // text goes to standard error.
    const run_result bad = run_reverse({"--size"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.output, "");
    EXPECT_EQ(bad.error, "objmap-reverse: unknown option \"--size\"\n" + help.output);
    // No map.txt was ever planted, so these runs neither need one nor leave a file.
    EXPECT_TRUE(names().empty());
}

// Several megabytes of map.txt: the same mesh on one CPU and on all, and the
// same map.txt again from objmap.
TEST_F(ReverseEndToEnd, ALargeMapOnOneCpuAndOnAllComesBack) {
    std::string mesh;
    const char* const materials[] = {"usemtl ocean\n", "usemtl forest\n", "usemtl lava\n", "usemtl river\n"};
    for (int i = 0; i < 120000; ++i) {
        mesh += "v " + std::to_string(i) + ".125 -" + std::to_string(i % 1000) + ".5 " + std::to_string(i % 997) +
                "e-2\n";
        if (i % 5000 == 0) mesh += materials[(i / 5000) % 4];
        if (i > 2) mesh += "f " + std::to_string(i) + " -2 " + std::to_string(i - 2) + "\n";
    }
    int status = -1;
    const std::string map_txt = convert(mesh, &status);
    ASSERT_EQ(status, 0);
    run_options one_cpu;
    one_cpu.on_one_cpu = true;
    expect_round_trip(map_txt, one_cpu);
    // Kept in memory, because the round trip on all CPUs below writes the same file again.
    const std::string on_one = read_file(path("map-from-txt.obj"));
    // Run once more for its console text, which must match that of a run on all CPUs.
    const run_result on_one_result = run_reverse({}, one_cpu);
    expect_round_trip(map_txt);
    EXPECT_TRUE(read_file(path("map-from-txt.obj")) == on_one);
    EXPECT_EQ(run_reverse().output, on_one_result.output);
}

// Every OBJ file of a folder that objmap converts comes back through this program.
TEST_F(ReverseEndToEnd, RealObjFilesComeBack) {
    const char* folder = std::getenv("OBJMAP_REAL_OBJ_DIR");
    // GTEST_SKIP returns from the test, so the loop never sees a null or empty folder name.
    if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "OBJMAP_REAL_OBJ_DIR names no folder";
    int converted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // The comparison is exact: a name ending in .OBJ is passed over.
        if (entry.path().extension() != ".obj") continue;
        SCOPED_TRACE(entry.path().filename().string());
        int status = -1;
        const std::string map_txt = convert(read_file(entry.path().string()), &status);
        // A mesh that objmap itself refuses has no map.txt to turn back, so it isn't counted as a
        // failure.
        if (status != 0) continue;
        ++converted;
        expect_round_trip(map_txt);
    }
    std::printf("%d files converted by objmap came back the same\n", converted);
    // A folder in which nothing converts must not pass as a success.
    EXPECT_GT(converted, 0);
}

TEST_F(PosixOnlyReverseEndToEnd, AnOutputLeadingToMapTxtIsRefused) {
    const std::string map_txt = read_file(OBJMAP_SOURCE_DIR "/examples/expected-map.txt");
    write_file(path("map.txt"), map_txt);
    for (const char* name : {"map-from-txt.obj", "map-from-txt.mtl"}) {
        SCOPED_TRACE(name);
        // The link's target is relative to the directory it lies in. Writing through it would
        // destroy the input.
        ASSERT_EQ(symlink("map.txt", path(name).c_str()), 0);
        const run_result result = run_reverse();
        EXPECT_EQ(result.status, output_failed);
        EXPECT_EQ(result.error, std::string(name) + ": is the same file as map.txt\n");
        EXPECT_EQ(read_file(path("map.txt")), map_txt);
        EXPECT_EQ(names(), (std::set<std::string>{"map.txt", name}));
        // Removes the link and not map.txt, so the next turn meets the other name alone.
        ASSERT_EQ(unlink(path(name).c_str()), 0);
    }
}

TEST_F(PosixOnlyReverseEndToEnd, AReadOnlyOutputOrFolderIsReportedAndKept) {
    // mkdtemp makes the directory for its owner only. When the tests run as root the program runs
    // as user 65534, which needs rights here and on the two files below.
    ASSERT_EQ(chmod(directory.c_str(), 0777), 0);
    write_file(path("map.txt"), read_file(OBJMAP_SOURCE_DIR "/examples/expected-map.txt"));
    write_file(path("map-from-txt.obj"), old_mesh);
    write_file(path("map-from-txt.mtl"), old_library);
    for (const char* name : {"map-from-txt.obj", "map-from-txt.mtl"}) ASSERT_EQ(chmod(path(name).c_str(), 0666), 0);
    run_options options;
    // Root isn't held back by permission bits, so as root the writes would succeed. run_objmap
    // then puts a copy of the program in this directory, which names() leaves out.
    options.without_root = true;
    // The empty name stands for the directory itself.
    for (const char* name : {"map-from-txt.obj", "map-from-txt.mtl", ""}) {
        SCOPED_TRACE(name);
        const bool folder = *name == '\0';
        ASSERT_EQ(chmod(folder ? directory.c_str() : path(name).c_str(), folder ? 0555 : 0444), 0);
        const run_result result = run_reverse({}, options);
        EXPECT_EQ(result.status, output_failed);
        // A read-only directory is reported under the mesh's name.
        EXPECT_EQ(result.error, std::string(folder ? "map-from-txt.obj" : name) + ": Permission denied\n");
        EXPECT_EQ(read_file(path("map-from-txt.obj")), old_mesh);
        EXPECT_EQ(read_file(path("map-from-txt.mtl")), old_library);
        EXPECT_EQ(names(), (std::set<std::string>{"map.txt", "map-from-txt.obj", "map-from-txt.mtl"}));
        // Gives the rights back, so that each turn has just one thing that refuses.
        ASSERT_EQ(chmod(folder ? directory.c_str() : path(name).c_str(), folder ? 0777 : 0666), 0);
    }
}

// A write that fails part way: the old outputs stay and no temporary file is left.
TEST_F(PosixOnlyReverseEndToEnd, AFailedWriteLeavesTheOldOutputs) {
    // Each 16-byte record becomes a 17-byte "v" line, so the mesh needs about 3.4 million bytes
    // and passes the limit of 1000000 below.
    std::string map_txt = "200000\r\n";
    for (int i = 0; i < 200000; ++i) map_txt += "1.00 2.00 3.00\r\n";
    write_file(path("map.txt"), map_txt);
    write_file(path("map-from-txt.obj"), old_mesh);
    write_file(path("map-from-txt.mtl"), old_library);
    run_options options;
    // Binds the child only; this process has already written map.txt, which is larger. With
    // SIGXFSZ ignored the write returns EFBIG instead of killing the program.
    options.file_size_limit = 1000000;
    const run_result result = run_reverse({}, options);
    EXPECT_EQ(result.status, output_failed);
    EXPECT_EQ(result.error, "map-from-txt.obj: File too large\n");
    EXPECT_EQ(read_file(path("map-from-txt.obj")), old_mesh);
    EXPECT_EQ(read_file(path("map-from-txt.mtl")), old_library);
    EXPECT_EQ(names(), (std::set<std::string>{"map.txt", "map-from-txt.obj", "map-from-txt.mtl"}));
}

}  // namespace
