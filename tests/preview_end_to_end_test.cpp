// The built objmap-preview run for real in a fresh directory: its console
// texts, its status, the files it writes and the ones it leaves alone.
// OBJMAP_PREVIEW_EXECUTABLE names another build to test (the Windows one
// under OBJMAP_LAUNCHER); OBJMAP_PREVIEW_REFERENCE a Linux build whose picture
// it must equal byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/process_runner.h"

namespace {

using objmap_test::file_exists;
using objmap_test::read_file;
using objmap_test::run_options;
using objmap_test::run_result;
using objmap_test::write_file;

// Runs the built program in a fresh temporary directory and checks what a user would see: console
// output, error text, exit status and files. The fixture makes and removes the directory, and its
// run method picks the program and passes the options; a test writes map.obj, runs, then reads the
// results back. The later tests cover destinations that can't be replaced, and a large generated
// terrain whose picture must not depend on the number of CPUs. This title opens the output even
// when map.obj is missing, but not when an option is refused.
const std::string title = "objmap-preview: map.obj seen from above\n\n";
// Ends the output of failed runs too, so tests compare it at the end of the text.
const std::string enter_prompt = "\n\t.....[enter].....";

// A variable that is set but empty counts as not set, and the path built into the test is used.
std::string preview_under_test() {
    const char* chosen = std::getenv("OBJMAP_PREVIEW_EXECUTABLE");
    return chosen != nullptr && *chosen != '\0' ? chosen : OBJMAP_BUILT_PREVIEW;
}

class PreviewEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { directory = objmap_test::make_temporary_directory(); }
    void TearDown() override { objmap_test::remove_tree(directory); }
    std::string path(const std::string& name) const { return directory + "/" + name; }
    // Overwrites the program and arguments in options, so a caller can set other fields through it
    // but can't choose another program; the reference run below calls run_objmap directly for
    // that.
    run_result run(std::vector<std::string> arguments = {}, run_options options = {}) const {
        options.program = preview_under_test();
        options.arguments = std::move(arguments);
        return objmap_test::run_objmap(directory, options);
    }
    std::string directory;
};

TEST_F(PreviewEndToEnd, PreviewsTheExampleMapAndTouchesNoOtherFile) {
    const std::string mesh = read_file(OBJMAP_SOURCE_DIR "/examples/map.obj");
    write_file(path("map.obj"), mesh);
    const run_result result = run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, "");
    // The numbers add up: the terrain codes hold 2 + 2 + 4 + 2 + 2 + 2 + 2 = 16 triangles and the
    // unknown lava 2 more, which makes the 18 of the first line.
    EXPECT_EQ(result.output,
              title +
                  "16 vertices, 18 triangles\n"
                  "triangles by terrain code:\n"
                  "   0 ocean, steppe_mountain: 2\n"
                  "       ocean_shallow: 2, first on line 40\n"
                  "   1 mountain: 2\n"
                  "       mountain: 2, first on line 57\n"
                  "   3 plain: 4\n"
                  "       plain: 4, first on line 45\n"
                  "   8 river: 2\n"
                  "       river: 2, first on line 43\n"
                  "   9 mountain_forest: 2\n"
                  "       mountain_forest: 2, first on line 54\n"
                  "  11 forest: 2\n"
                  "       forest: 2, first on line 49\n"
                  "  15 deep_ocean: 2\n"
                  "       deep_ocean: 2, first on line 37\n"
                  "unknown materials (code 0 in map.txt, as ocean; magenta in the picture):\n"
                  "  usemtl lava: 2 triangles, first on line 52\n"
                  "triangles with an index outside the 16 vertices: none\n"
                  "triangles with two equal indices: none\n"
                  "\n"
                  "picture: map-preview.png, 1024 x 1024 pixels, seen from +y (+x to the right, -z to the top)\n"
                  "picture and legend: map-preview.html\n" +
                  enter_prompt);
    // The picture the docs show is the one the example gives.
    const std::string png = read_file(path("map-preview.png"));
    // Byte for byte, so a change to the drawing or to the PNG encoding needs a new picture in docs
    // as well. EXPECT_TRUE keeps the bytes out of the failure message.
    EXPECT_TRUE(png == read_file(OBJMAP_SOURCE_DIR "/docs/preview-example.png"));
    const std::string page = read_file(path("map-preview.html"));
    // The page carries the picture inside itself as base64, so it shows without map-preview.png
    // beside it.
    EXPECT_NE(page.find("alt=\"map.obj seen from above\" width=\"1024\" height=\"1024\" src=\"data:image/png;base64,"),
              std::string::npos);
    EXPECT_NE(page.find("<li><code>ocean_shallow</code>: 2, first on line 40</li>"), std::string::npos);
    EXPECT_NE(page.find("<li><code>lava</code>: 2, first on line 52</li>"), std::string::npos);
    EXPECT_EQ(read_file(path("map.obj")), mesh);
    // The preview reports the codes map.txt would hold but doesn't write that file.
    EXPECT_FALSE(file_exists(path("map.txt")));
}

TEST_F(PreviewEndToEnd, FaultsAreWarningsWithTheirLines) {
    write_file(path("map.obj"),
               "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 99\nf 0 1 2\nusemtl lava\nf 1 1 2\nf 1 2 3 1\n"
               "usemtl swamp\nf -1 -2 -3\nusemtl lava\nf 2 3 1\nusemtl forest\nf 1 2 3\nf 3 2 -4\n");
    const run_result result = run({"--size", "64"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, "");
    const std::string summary =
        "3 vertices, 9 triangles\n"
        "triangles by terrain code:\n"
        "  11 forest: 2, 1 faulty\n"
        "       forest: 2, first on line 13\n"
        "  15 deep_ocean: 2, 2 faulty\n"
        "       before any material line: 2\n"
        "unknown materials (code 0 in map.txt, as ocean; magenta in the picture):\n"
        "  usemtl lava: 4 triangles, first on line 6\n"
        "  usemtl swamp: 1 triangle, first on line 9\n"
        "  faulty: 2\n"
        "triangles with an index outside the 3 vertices: 3, on lines 4, 5, 15\n"
        "triangles with two equal indices: 2, on lines 7, 8\n"
        "triangles before the first material line: 2, on lines 4, 5\n";
    // Compares just the beginning of the output; the picture line that follows is looked for on
    // its own.
    EXPECT_EQ(result.output.substr(0, title.size() + summary.size()), title + summary);
    EXPECT_NE(result.output.find("picture: map-preview.png, 64 x 64 pixels"), std::string::npos);
}

TEST_F(PreviewEndToEnd, TheUpOptionOverridesTheChoice) {
    write_file(path("map.obj"), read_file(OBJMAP_SOURCE_DIR "/examples/map.obj"));
    // Gives one option with an equals sign and the other as two arguments, so both spellings are
    // covered.
    const run_result result = run({"--up=z", "--size", "300"});
    EXPECT_EQ(result.status, 0);
    // The size sets the longer side, here the height, and the width follows from the map's shape.
    // The same map seen from +y is square, so the axis did change.
    EXPECT_NE(result.output.find("picture: map-preview.png, 203 x 300 pixels, seen from +z (+x to the right, +y to the top)\n"),
              std::string::npos);
}

TEST_F(PreviewEndToEnd, ABadOptionIsRefusedWithItsReasonAndTheUsage) {
    write_file(path("map.obj"), "v 1 2 3\n");
    const run_result bad = run({"--size", "0"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.output, "");
    // The first line with its line feed. If there is no line feed, npos + 1 wraps to 0 and the
    // empty text fails the comparison.
    EXPECT_EQ(bad.error.substr(0, bad.error.find('\n') + 1),
              "objmap-preview: --size takes a whole number of pixels from 1 to 8192, not \"0\"\n");
    EXPECT_NE(bad.error.find("usage: objmap-preview [--size N] [--up x|y|z] [--flat]\n"), std::string::npos);
    const run_result unknown = run({"--colour"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.error.substr(0, unknown.error.find('\n') + 1), "objmap-preview: unknown option \"--colour\"\n");
    const run_result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // 55 is the length of the usage line with its line feed; the help text after it may change
    // freely.
    EXPECT_EQ(help.output.compare(0, 55, "usage: objmap-preview [--size N] [--up x|y|z] [--flat]\n"), 0);
    const run_result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // Checks the name and the space after it and leaves the version itself open.
    EXPECT_EQ(version.output.compare(0, 15, "objmap-preview "), 0);
    // map.obj is there and valid, so a run that went on despite its options would have left a
    // picture.
    EXPECT_FALSE(file_exists(path("map-preview.png")));
}

TEST_F(PreviewEndToEnd, NoMapObj) {
    const run_result result = run();
    // 254 stands for a map.obj that can't be read; the tests of unwritable files expect 255.
    EXPECT_EQ(result.status, 254);
    EXPECT_EQ(result.output, title + enter_prompt);
    EXPECT_EQ(result.error, "map.obj: No such file or directory\n");
    EXPECT_FALSE(file_exists(path("map-preview.png")));
    EXPECT_FALSE(file_exists(path("map-preview.html")));
}

TEST_F(PreviewEndToEnd, APictureThatCantBeWrittenIsReportedAndThePageIsLeftAsItWas) {
    write_file(path("map.obj"), "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n");
    write_file(path("map-preview.html"), "the page before");
    // A folder under the picture's name can't be replaced by a file, whoever runs the test, root
    // included.
    ASSERT_EQ(mkdir(path("map-preview.png").c_str(), 0755), 0);
    const run_result result = run();
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.error, "map-preview.png: Is a directory\n");
    EXPECT_EQ(result.output.substr(result.output.size() - enter_prompt.size()), enter_prompt);
    // The output must not announce a picture that wasn't written.
    EXPECT_EQ(result.output.find("picture:"), std::string::npos);
    EXPECT_EQ(read_file(path("map-preview.html")), "the page before");
    // The three are map.obj, the old page and the folder.
    EXPECT_EQ(objmap_test::list_directory(directory).size(), 3u) << "a temporary file was left";
}

// A suite name of its own, so a test filter can leave out these cases, which rely on POSIX links
// and file modes.
class PosixOnlyPreviewEndToEnd : public PreviewEndToEnd {};

// A destination that can't be replaced, picture or page: it is reported, and
// neither file of the pair before is replaced.
TEST_F(PosixOnlyPreviewEndToEnd, ADestinationThatCantBeReplacedLeavesThePairBefore) {
    const std::string mesh = "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n";
    struct destination_case {
        const char* how;
        const char* error;
    };
    const destination_case cases[] = {
        {"a link to map.obj", "is the same file as map.obj"},
        {"a folder", "Is a directory"},
        {"a read-only file", "Permission denied"},
    };
    for (const char* name : {"map-preview.png", "map-preview.html"}) {
        for (const destination_case& entry : cases) {
            SCOPED_TRACE(std::string(name) + ", " + entry.how);
            // Root may write a read-only file.
            if (std::string(entry.how) == "a read-only file" && geteuid() == 0) continue;
            // Each case starts from a new directory, as the one before left a link, a folder or a
            // read-only file behind. TearDown removes whichever directory is the last.
            objmap_test::remove_tree(directory);
            directory = objmap_test::make_temporary_directory();
            write_file(path("map.obj"), mesh);
            write_file(path("map-preview.png"), "the picture before");
            write_file(path("map-preview.html"), "the page before");
            const std::string before = std::string(name) == "map-preview.png" ? "the picture before" : "the page before";
            if (std::string(entry.how) == "a link to map.obj") {
                // symlink fails when the name is taken, so the old file goes first; the same holds
                // for mkdir below.
                ASSERT_EQ(unlink(path(name).c_str()), 0);
                ASSERT_EQ(symlink(path("map.obj").c_str(), path(name).c_str()), 0);
            } else if (std::string(entry.how) == "a folder") {
                ASSERT_EQ(unlink(path(name).c_str()), 0);
                ASSERT_EQ(mkdir(path(name).c_str(), 0755), 0);
            } else {
                // The directory stays writable, so a plain rename over the file would succeed:
                // POSIX asks for write permission on the directory, not on the file replaced. The
                // refusal expected here has to come from the file's own mode.
                ASSERT_EQ(chmod(path(name).c_str(), 0444), 0);
            }
            const run_result result = run();
            EXPECT_EQ(result.status, 255);
            EXPECT_EQ(result.error, std::string(name) + ": " + entry.error + "\n");
            // Matters most for the link: writing through it would destroy the mesh.
            EXPECT_EQ(read_file(path("map.obj")), mesh);
            const char* other = std::string(name) == "map-preview.png" ? "map-preview.html" : "map-preview.png";
            // Holds for both names: when the page is the one that can't be replaced, the new
            // picture must not have gone in either, or the two would no longer match.
            EXPECT_EQ(read_file(path(other)),
                      std::string(other) == "map-preview.png" ? "the picture before" : "the page before");
            // Just this case still has its old text under the name; the link leads to the mesh and
            // the folder has no text.
            if (std::string(entry.how) == "a read-only file") {
                EXPECT_EQ(read_file(path(name)), before);
            }
            EXPECT_EQ(objmap_test::list_directory(directory).size(), 3u) << "a temporary file was left";
        }
    }
}

// About 7 MB of terrain: a grid of heights in bands of materials, known and
// unknown, with relative indices, polygons, faults and lines that take what
// they don't supply from the lines before, so it is read in parts.
std::string large_terrain() {
    const int side = 400;
    const char* const materials[] = {"usemtl forest\n", "usemtl lava\n", "usemtl river\n", "usemtl snow_peak\r\n",
                                     "usemtl plain\n"};
    std::string mesh = "# a large terrain\n";
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            // From 0 to 499, in tenths: up to 199 from the first term and 0, 150 or 300 from the
            // blocks. The next line writes 499 as 49.9.
            const int height = (i * 37 + j * 91) % 200 + ((i / 20 + j / 30) % 3) * 150;
            mesh += "v " + std::to_string(i) + " " + std::to_string(height / 10) + "." + std::to_string(height % 10) +
                    " " + std::to_string(j) + "\n";
        }
        if (j % 97 == 0) mesh += "v 7\n";  // takes y and z from the line before
    }
    for (int j = 0; j + 1 < side; ++j) {
        // Changes the material every 40 rows, which makes ten bands and uses each of the five
        // materials twice.
        if (j % 40 == 0) mesh += materials[(j / 40) % 5];
        for (int i = 0; i + 1 < side; ++i) {
            // The rows before this one, and the extra vertex lines among them.
            const int a = j * side + i + 1 + (j + 96) / 97;
            const std::string first = std::to_string(a);
            const std::string below = std::to_string(a + side);
            // The first condition that holds decides: a polygon of four corners, a triangle with a
            // repeated index, a face that gives one index and takes the rest from the line before,
            // or else two triangles in the slash forms.
            if ((i + j) % 53 == 0) {
                mesh += "f " + first + " " + std::to_string(a + 1) + " " + std::to_string(a + side + 1) + " " + below + "\n";
            } else if ((i * j) % 1009 == 5) {
                mesh += "f " + first + " " + first + " " + below + "\n";
            } else if ((i * j) % 2003 == 7) {
                mesh += "f " + first + "\n";
            } else {
                mesh += "f " + first + "/1 " + std::to_string(a + 1) + "/1 " + below + "/1\n";
                mesh += "f " + std::to_string(a + 1) + "//2 " + std::to_string(a + side + 1) + "//2 " + below + "//2\n";
            }
        }
    }
    return mesh;
}

run_options on_one_cpu() {
    run_options options;
    options.on_one_cpu = true;
    return options;
}

TEST_F(PreviewEndToEnd, ALargeTerrainsPictureIsTheSameOnOneCpuAndOnAll) {
    write_file(path("map.obj"), large_terrain());
    const run_result one = run({}, on_one_cpu());
    ASSERT_EQ(one.status, 0) << one.error;
    // Read now, because the next run writes the same files again.
    const std::string one_png = read_file(path("map-preview.png"));
    const std::string one_page = read_file(path("map-preview.html"));
    const run_result every = run();
    EXPECT_EQ(every.status, 0);
    // Covers the console as well: counts and first lines gathered in parts must come out as on one
    // CPU.
    EXPECT_EQ(every.output, one.output);
    EXPECT_EQ(every.error, "");
    EXPECT_TRUE(read_file(path("map-preview.png")) == one_png);
    EXPECT_TRUE(read_file(path("map-preview.html")) == one_page);
    EXPECT_NE(one.output.find("usemtl lava"), std::string::npos);
    EXPECT_NE(one.output.find("triangles with two equal indices: "), std::string::npos);
    const char* reference = std::getenv("OBJMAP_PREVIEW_REFERENCE");
    // Without a reference build the test ends here and passes on the comparison above.
    if (reference == nullptr || *reference == '\0') return;
    run_options options;
    options.program = reference;
    // The reference is a Linux build and runs directly, even when the program under test needs a
    // launcher.
    options.without_launcher = true;
    const run_result linux_run = objmap_test::run_objmap(directory, options);
    EXPECT_EQ(linux_run.status, 0);
    EXPECT_EQ(linux_run.output, every.output);
    EXPECT_TRUE(read_file(path("map-preview.png")) == one_png) << "the reference build's picture differs";
    EXPECT_TRUE(read_file(path("map-preview.html")) == one_page) << "the reference build's page differs";
}

}  // namespace
