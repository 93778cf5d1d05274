// Whole conversions in memory: map.obj in, map.txt and console text out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/run_outcome.h"
#include "tests/memory_streams.h"

namespace {

// The expected file written with LF line ends, as the tool writes them in CR LF.
std::string crlf(const std::string& text) {
    std::string result;
    for (char c : text) {
        // The CR goes in before the LF it belongs to, so "0\n" becomes "0\r\n". The text must hold
        // bare LFs: one that already had CR LF would come out as CR CR LF.
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

// One row of the table, filled in by position, so the order of the members is part of every row
// below.
struct conversion_case {
    const char* name;
    // The bytes as they are read: a row that wants CR LF or a byte order mark spells it out.
    std::string map_obj;
    std::string map_txt;  // LF line ends here
    // Compared as it stands, with LF: a material line that has no line feed in map.obj gets none
    // here either.
    std::string output;   // console text after the banner
};

std::vector<conversion_case> conversion_cases() {
    const std::string one_triangle = "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n";
    // Vertex count, vertices, face count, faces. Indices lose one on the way ("f 1 2 3" gives 0 1
    // 2), and 15 is the code of a face with no material before it.
    const std::string one_triangle_txt = "3\n1.00 2.00 3.00\n4.00 5.00 6.00\n7.00 8.00 9.00\n1\n  15 0  3  0  1  2\n";
    const std::string long_line(2000, 'x');
    // "usemtl " is 7 characters, so 1016 more make 1023; the LF would be the 1024th and is cut
    // off, which is why the next message follows on the same line.
    const std::string material_1023 = "usemtl " + std::string(1016, 'x');
    // Some rows rest on arithmetic. A polygon of n corners gives n - 2 records, and a later "f 7"
    // replaces just the first index of the last one: 0 3 4 becomes 6 3 4. In the long vertex line,
    // 6 characters and 1014 spaces leave room for "345" of "3456"; a number cut through counts as
    // not supplied, so z stays 0.00. 2.675 gives 2.67 because the nearest float lies just below
    // it, while 0.125 is held exactly and goes up to 0.13.
    return {
        {"empty", "", "0\n", "processing 0 vertices and 0 faces\n"},
        {"one triangle", one_triangle, one_triangle_txt, "processing 3 vertices and 1 faces\n"},
        {"no final line feed", one_triangle.substr(0, one_triangle.size() - 1), one_triangle_txt,
         "processing 3 vertices and 1 faces\n"},
        {"CR LF", "v 1 2 3\r\nv 4 5 6\r\nv 7 8 9\r\nf 1 2 3\r\n", one_triangle_txt,
         "processing 3 vertices and 1 faces\n"},
        {"byte order mark", "\xEF\xBB\xBF" + one_triangle, one_triangle_txt, "processing 3 vertices and 1 faces\n"},
        {"no faces: no face count line", "v 1 2 3\n", "1\n1.00 2.00 3.00\n", "processing 1 vertices and 0 faces\n"},
        {"vertices after faces stay where they are", "v 1 1 1\nf 1 1 1\nv 2 2 2\nf 2 2 2\n",
         "2\n1.00 1.00 1.00\n2\n  15 0  3  0  0  0\n2.00 2.00 2.00\n  15 0  3  1  1  1\n",
         "processing 2 vertices and 2 faces\n"},
        {"normals and texture lines are not vertices",
         "v 1 2 3\nvn 0 0 1\nvt 0.5 0.5\nv 4 5 6\nv 7 8 9\nf 1/1/1 2/2/1 3/3/1\n", one_triangle_txt,
         "processing 3 vertices and 1 faces\n"},
        {"a vertex line without numbers writes the held vertex", "v\nv 1 2\nv\n",
         "3\n0.00 0.00 0.00\n1.00 2.00 0.00\n1.00 2.00 0.00\n", "processing 3 vertices and 0 faces\n"},
        {"indices a face line doesn't supply keep their 0-based values",
         "f 1 2 3\nf 5/1/1 6/2/2 7/3/3\nf 9\nf\n",
         "0\n4\n  15 0  3  0  1  2\n  15 0  3  4  5  6\n  15 0  3  8  5  6\n  15 0  3  8  5  6\n",
         "processing 0 vertices and 4 faces\n"},
        {"a face before any index is supplied", "f\n", "0\n1\n  15 0  3  -1  -1  -1\n",
         "processing 0 vertices and 1 faces\n"},
        {"quads and polygons become fans",
         "f 1 2 3 4\nf 1 2 3 4 5\nf 7\n",
         "0\n6\n  15 0  3  0  1  2\n  15 0  3  0  2  3\n  15 0  3  0  1  2\n  15 0  3  0  2  3\n"
         "  15 0  3  0  3  4\n  15 0  3  6  3  4\n",
         "processing 0 vertices and 6 faces\n"},
        {"relative indices", "v 0 0 0\nv 1 1 1\nf -2 -1 -1\nv 2 2 2\nf -1 -2 -3\n",
         "3\n0.00 0.00 0.00\n1.00 1.00 1.00\n2\n  15 0  3  0  1  1\n2.00 2.00 2.00\n  15 0  3  2  1  0\n",
         "processing 3 vertices and 2 faces\n"},
        {"zero and negative literal indices", "f 0 0 0\n", "0\n1\n  15 0  3  -1  -1  -1\n",
         "processing 0 vertices and 1 faces\n"},
        {"materials set the code of the faces after them",
         "f 1 1 1\nusemtl ocean\nf 1 1 1\nusemtl lava\nf 1 1 1\n# usemtl forest\nf 1 1 1\nmtllib map.mtl\nf 1 1 1\n"
         "usemtl deep_ocean\nf 1 1 1\n",
         "0\n6\n  15 0  3  0  0  0\n  0 0  3  0  0  0\n  0 0  3  0  0  0\n  11 0  3  0  0  0\n  11 0  3  0  0  0\n"
         "  15 0  3  0  0  0\n",
         "processing 0 vertices and 6 faces\nmaterial unknown: usemtl lava\n"},
        {"an unknown material is shown each time", "usemtl lava\nusemtl lava", "0\n",
         "processing 0 vertices and 0 faces\nmaterial unknown: usemtl lava\nmaterial unknown: usemtl lava"},
        {"the lines after 0x1A don't exist", "v 1 2 3\n\x1A" "v 4 5 6\nf 1 2 3\n", "1\n1.00 2.00 3.00\n",
         "processing 1 vertices and 0 faces\n"},
        {"the rest of a long line is no line of its own", "#" + long_line + " v 1 2 3\nv 4 5 6\n",
         "1\n4.00 5.00 6.00\n", "processing 1 vertices and 0 faces\n"},
        {"a material line of 1023 characters and its LF is cut: its LF isn't shown",
         material_1023 + "\nusemtl lava\n", "0\n",
         "processing 0 vertices and 0 faces\nmaterial unknown: " + material_1023 + "material unknown: usemtl lava\n"},
        {"a long vertex line keeps its whole numbers only", "v 1 2 " + std::string(1014, ' ') + "3456\n",
         "1\n1.00 2.00 0.00\n", "processing 1 vertices and 0 faces\n"},
        {"coordinates round half away from zero", "v 0.125 -0.125 2.675\nv -0.001 1e20 -1e39\n",
         "2\n0.13 -0.13 2.67\n-0.00 100000002004087730000.00 -1.#J\n", "processing 2 vertices and 0 faces\n"},
    };
}

TEST(ConvertMesh, ConvertsTheTableOfMeshes) {
    for (const conversion_case& entry : conversion_cases()) {
        SCOPED_TRACE(entry.name);
        // Both settings are held to the same expectations: how the input is split into reads must
        // not show in the result.
        for (std::size_t read_length : {std::size_t{0}, std::size_t{3}}) {
            // File and sink are made anew for each run, so no position or output is carried over
            // from the run before.
            objmap_test::memory_file file;
            file.bytes = entry.map_obj;
            file.read_lengths = {read_length};
            objmap_test::memory_sink sink;
            const objmap_test::conversion_outcome outcome = objmap_test::convert_in_memory(&file, &sink);
            // An unknown material is no failure: the status stays success and its message goes to
            // the output, not to the error text.
            EXPECT_EQ(outcome.status, objmap::status_success);
            EXPECT_EQ(outcome.map_txt, crlf(entry.map_txt));
            EXPECT_EQ(outcome.output, entry.output);
            EXPECT_EQ(outcome.error, "");
        }
    }
}

TEST(ConvertMesh, ReportsAMeshThatChangedBetweenThePasses) {
    const std::string before = "v 1 2 3\nv 4 5 6\nf 1 2 3\n";
    // The first pass counts 2 vertices and 1 face record. The cases then give 1 vertex, 2 records
    // (a quad is two triangles) and 3 vertices, so both counts have to be compared, and for too
    // many as well as too few.
    const std::string after_cases[] = {
        "v 1 2 3\nf 1 2 3\n",                       // a vertex fewer
        "v 1 2 3\nv 4 5 6\nf 1 2 3 4\n",             // a face record more
        "v 1 2 3\nv 4 5 6\nf 1 2 3\nv 7 8 9\n",      // still being written
    };
    for (const std::string& after : after_cases) {
        SCOPED_TRACE(after);
        objmap_test::memory_file file;
        file.bytes = before;
        // The first pass counts the bytes above; this text takes their place for the second, which
        // writes the records under counts already settled.
        file.after_rewind = after;
        objmap_test::memory_sink sink;
        const objmap_test::conversion_outcome run = objmap_test::convert_in_memory(&file, &sink);
        // The failure is charged to map.obj, although map.txt was being written when it came to
        // light.
        EXPECT_EQ(run.status, objmap::status_input_failed);
        EXPECT_EQ(run.error, "map.obj: changed while it was being converted\n");
    }
}

TEST(ConvertMesh, AReadErrorIsAFailureOfMapObj) {
    // The mesh is 1000 lines of 8 bytes, 8000 in all, so the error strikes at the very start and
    // then half-way.
    for (int error_at : {0, 4000}) {
        SCOPED_TRACE(error_at);
        objmap_test::memory_file file;
        for (int i = 0; i < 1000; ++i) file.bytes += "v 1 2 3\n";
        file.read_lengths = {500};
        file.read_error_at = error_at;
        objmap_test::memory_sink sink;
        const objmap_test::conversion_outcome run = objmap_test::convert_in_memory(&file, &sink);
        EXPECT_EQ(run.status, objmap::status_input_failed);
        // The counts are shown once the whole mesh has been counted, so an error during that pass
        // leaves no output at all.
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.error, "map.obj: Input/output error\n");
    }
}

TEST(ConvertMesh, AFailedWriteStopsTheWritingAndIsAFailureOfMapTxt) {
    std::string mesh = "usemtl lava\n";  // shown before any write
    for (int i = 0; i < 1000; ++i) mesh += "v 1 2 3\n";
    // The full map.txt takes 16006 bytes: "1000" with its CR LF is 6, and each vertex line is 16.
    // Room for 100 ends inside the sixth vertex, just before its CR LF; room for 16000 lacks the
    // last 6 bytes, so a failure at the very end must be reported too.
    for (std::size_t room : {std::size_t{0}, std::size_t{100}, std::size_t{16000}}) {
        SCOPED_TRACE(room);
        objmap_test::memory_file file;
        file.bytes = mesh;
        objmap_test::memory_sink sink;
        sink.room = room;
        const objmap_test::conversion_outcome run = objmap_test::convert_in_memory(&file, &sink);
        EXPECT_EQ(run.status, objmap::status_output_failed);
        // The console text is the same however early the writing fails, as the material line comes
        // before the first vertex.
        EXPECT_EQ(run.output, "processing 1000 vertices and 0 faces\nmaterial unknown: usemtl lava\n");
        EXPECT_EQ(run.error, "map.txt: No space left on device\n");
        // What fitted stays, down to the byte, and nothing is written after the failure.
        EXPECT_EQ(run.map_txt.size(), room);
    }
}

}  // namespace
