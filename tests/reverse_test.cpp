// objmap-reverse's pass in memory: map.txt written back as an OBJ mesh that
// the conversion turns into the same map.txt, what can't come back, the
// material library, and map.txt files that are none.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "converter/run_outcome.h"
#include "converter/terrain_classification.h"
#include "converter/terrain_colours.h"
#include "formats/obj_mesh_writer.h"
#include "formats/terrain_mesh_reader.h"
#include "numbers/coordinate_rereading.h"
#include "numbers/number_format.h"
#include "numbers/number_reader.h"
#include "reverse/map_reversal.h"
#include "reverse/reversal_in_parts.h"
#include "reverse/reverse_summary.h"
#include "tests/memory_streams.h"

namespace {

using objmap::map_reversal;

// Texts go round in memory: convert turns an OBJ mesh into map.txt, reverse_in_memory turns that
// into a mesh again, and a second convert must give the first map.txt byte for byte. The tables
// round_trip_meshes and bad_maps feed both the single pass and the pass in parts, so a row added
// to either is tried on both. The pass in parts is judged by comparing its results with those of
// the single pass, so it is only as well tested as that one. Other tests pin down the notes and
// the material library, and check the shortcut that tells from a coordinate's text how it would be
// read back.
struct reversed {
    // Says how the pass ended and what it noted. The status has to be looked at before obj is
    // used.
    map_reversal reversal;
    // The bytes that reached the sink, which after a failure may be only part of a mesh.
    std::string obj;
};

// map.txt's OBJ mesh through buffers of these sizes (by default the smallest:
// lines cross refills, lines flush often), each its own heap block.
reversed reverse_in_memory(const std::string& map_txt, std::size_t input_capacity = objmap::minimum_map_input_capacity,
                           std::size_t output_capacity = objmap::longest_obj_line,
                           std::vector<std::size_t> read_lengths = {}) {
    objmap_test::memory_file file;
    file.bytes = map_txt;
    file.read_lengths = std::move(read_lengths);
    objmap_test::memory_sink sink;
    // Sized exactly, so that in an AddressSanitizer build a step past the capacity is reported at
    // its first byte.
    std::vector<char> input(input_capacity);
    std::vector<char> output(output_capacity);
    objmap::reversal_buffers buffers;
    buffers.input = input.data();
    buffers.input_capacity = input.size();
    buffers.output = output.data();
    buffers.output_capacity = output.size();
    reversed result;
    // Returns nothing to check here: success or failure is in result.reversal. "m.mtl" is the name
    // that goes on the mesh's mtllib line.
    objmap::reverse_map(objmap_test::memory_source(&file), objmap_test::memory_byte_sink(&sink), "m.mtl", buffers,
                        &result.reversal);
    result.obj = sink.bytes;
    return result;
}

// Turns an OBJ mesh into map.txt. A failed conversion is reported but doesn't stop the test, which
// goes on with whatever text came out.
std::string convert(const std::string& obj) {
    objmap_test::memory_file file;
    file.bytes = obj;
    objmap_test::memory_sink sink;
    const objmap_test::conversion_outcome outcome = objmap_test::convert_in_memory(&file, &sink);
    EXPECT_EQ(outcome.status, 0);
    return outcome.map_txt;
}

// obj is the input of the conversion to map.txt, not of the reversal; name shows up in failure
// messages.
struct mesh_case {
    const char* name;
    std::string obj;
};

std::string every_code_mesh() {
    std::string mesh = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";  // 15 before any material
    // Some of these names aren't a plain terrain word, such as "snowy_plain" or "riverford". What
    // matters is that the code each one gets survives the round trip.
    const char* const names[] = {"deep_ocean", "ocean", "steppe_mountain", "mountain_forest", "mountain",
                                 "steppe_forest", "desert_forest", "snow_forest", "forest", "steppe", "plain",
                                 "snow", "desert", "river", "ford", "lava", "snowy_plain", "riverford"};
    // Two faces under each name, so each material line is followed by a short run and not by a
    // single record.
    for (const char* name : names) mesh += std::string("usemtl ") + name + "\nf 1 2 3\nf 3 2 1\n";
    // In OBJ a line that starts with # is a comment, so the last face has no material line of its
    // own.
    return mesh + "# usemtl forest\nf 2 3 1\n";
}

// Builds 600 faces on 300 vertices, with a material line before each 50 faces.
std::string runs_mesh() {
    std::string mesh;
    for (int i = 0; i < 300; ++i) mesh += "v " + std::to_string(i) + " " + std::to_string(i % 7) + ".5 1\n";
    // Neighbours repeat on purpose: two forest lines in a row make one run of 100 faces with a
    // single code, though the mesh names the material twice.
    const char* const names[] = {"forest", "forest", "ocean", "lava", "lava", "river"};
    for (int i = 0; i < 600; ++i) {
        if (i % 50 == 0) mesh += std::string("usemtl ") + names[(i / 50) % 6] + "\n";
        // The remainders wrap around and keep the corners within 1 to 300: for i = 299 the face is
        // 300 1 2.
        mesh += "f " + std::to_string(i % 300 + 1) + " " + std::to_string((i + 1) % 300 + 1) + " " +
                std::to_string((i + 2) % 300 + 1) + "\n";
    }
    return mesh;
}

// Indices of all 9s, whose corners carry to one more digit.
std::string carries_mesh() {
    // 1001 vertices, so that corners up to 1001 exist.
    std::string mesh;
    for (int i = 0; i < 1001; ++i) mesh += "v " + std::to_string(i) + " 0 0\n";
    // map.txt counts from 0 and OBJ from 1. Corners 10, 100 and 1000 are stored as 9, 99 and 999,
    // and adding the 1 back makes each a digit longer.
    return mesh + "f 1 2 10\nf 10 100 1000\nf 11 20 101\nf 200 1001 991\n";
}

// Each row must be a mesh that objmap converts with success, since the expected map.txt is made
// from it. Rows may hold odd corners and values, but none that would be noted as not given.
const mesh_case round_trip_meshes[] = {
    {"indices whose corners carry", carries_mesh()},
    // Indices no corner gives after more vertex lines: held from the face line before.
    {"held indices of fewer vertices", "v 0 0 0\nf -9223372036854775808 1 2\nv 1 1 1\nv 2 2 2\nf\n"
                                       "f 2 -9223372036854775808\nv 3 3 3\nf 1\nf 1 1/1\nf 3 2 1\n"},
    {"the smallest triangle", "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n"},
    {"empty", ""},
    {"no faces", "v 1 2 3\nv 4 5 6\n"},
    {"vertices after faces",
     "v 1 2 3\nv 4 5 6\nv 7 8 9\nusemtl river\nf 1 2 3\nv 1.5 2.5 3.5\nf 2 3 4\nv 9 9 9\nv 8 8 8\nf 4 5 6\n"},
    {"every code", every_code_mesh()},
    {"runs of one code", runs_mesh()},
    {"indices out of range",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 0 0\nf 4 100 99999999999\nf -1 -2 -3\nf -4 -10 -9223372036854775807\n"
     "f 9223372036854775807 1 2\nv 5 5 5\nf -1 -5 -6\n"},
    {"numbers", "v 0.125 -0.125 2.675\nv -0.001 -0 1e20\nv 3.4028234e38 -3.4028234e38 16777217\n"
                "v 1e39 -1e39 1e-45\nv 123456.789 -99999.995 99999.994\nf 1 2 3\nf 2 3 4\nf 4 5 1\n"},
    {"polygons and held values", "v 1 2 3\nv 4 5\nv 7\nvn 0 0 1\nvt 0.5 0.5\nf 1 2 3 4 5\nf 5/1/1 6/2/2 7/3/3\n"
                                 "usemtl plain\nf 3//1 2//1 1//1\nf 2\n"},
    {"CR LF, a byte order mark and no last line feed", "\xEF\xBB\xBFv 1 2 3\r\nv 2 3 4\r\nv 3 4 5\r\nf 1 2 3"},
};

TEST(ReverseMap, ObjmapGivesBackTheSameMapTxt) {
    for (const mesh_case& mesh : round_trip_meshes) {
        SCOPED_TRACE(mesh.name);
        const std::string map_txt = convert(mesh.obj);
        // Starts with the smallest buffers allowed, where a line is most likely to be split
        // between two refills.
        const reversed back = reverse_in_memory(map_txt);
        ASSERT_EQ(back.reversal.status, objmap::status_success) << back.reversal.fault;
        // The mesh may differ in text from the one in the table; only the map.txt made from it has
        // to be the same.
        EXPECT_EQ(convert(back.obj), map_txt);
        // These texts were written from single-precision values, so none may be noted as a text
        // that no such value is written as.
        EXPECT_EQ(back.reversal.not_given.count, 0);
        // Large buffers, and reads of a few bytes, make the same mesh.
        EXPECT_EQ(reverse_in_memory(map_txt, 1 << 20, 1 << 20).obj, back.obj);
        // The mesh must not depend on how the input arrives, so it is compared directly and needs
        // no further conversion.
        EXPECT_EQ(reverse_in_memory(map_txt, objmap::minimum_map_input_capacity, objmap::longest_obj_line, {1, 3, 7})
                      .obj,
                  back.obj);
    }
}

TEST(ReverseMap, LeavesIndicesNoCornerGivesToTheHeldOnes) {
    // A negative corner c after n vertex lines is stored as n + c. The third face has n = 3, so
    // its first index is -9223372036854775805. The last face, a bare "f", keeps the indices of the
    // face before it, now with n = 4.
    const std::string map_txt = convert("v 0 0 0\nf -9223372036854775808 1 2\nv 1 1 1\nf 1 2 3\nv 2 2 2\n"
                                        "f -9223372036854775808 1\nv 3 3 3\nf\n");
    const reversed back = reverse_in_memory(map_txt);
    ASSERT_EQ(back.reversal.status, objmap::status_success) << back.reversal.fault;
    // With one vertex line the first index is stored as -9223372036854775807, and taking that 1
    // off again still fits in 64 bits, so the corner can be written out.
    EXPECT_NE(back.obj.find("\nf -9223372036854775808 1 2\nv 1.00 1.00 1.00\nf 1 2 3\n"), std::string::npos)
        << back.obj;
    // Here the corner would be -9223372036854775805 - 4, one below the smallest 64-bit number. A
    // bare "f" is written instead, which repeats the indices of the record before.
    EXPECT_NE(back.obj.find("\nv 3.00 3.00 3.00\nf\n"), std::string::npos) << back.obj;
    EXPECT_EQ(convert(back.obj), map_txt);
    // Held indices that are not those of the record before can't be given.
    const reversed refused =
        reverse_in_memory("2\r\n1.00 2.00 3.00\r\n4.00 5.00 6.00\r\n1\r\n  15 0  3  -9223372036854775807  0  1\r\n");
    EXPECT_EQ(refused.reversal.status, objmap::status_input_failed);
    EXPECT_EQ(refused.reversal.fault, "line 5: the index -9223372036854775807 is out of range: no face line gives it");
}

TEST(ReverseMap, WritesTheMeshInMapTxtsOrder) {
    const std::string map_txt = "4\r\n1.00 2.00 3.00\r\n-0.00 1.#J -1.#J\r\n2\r\n  15 0  3  0  1  1\r\n"
                                "5.50 6.50 7.50\r\n  8 0  3  -1  3  -7\r\n8.00 9.00 10.00\r\n";
    const reversed back = reverse_in_memory(map_txt);
    ASSERT_EQ(back.reversal.status, objmap::status_success) << back.reversal.fault;
    // Vertices and faces keep map.txt's order, because relative corners depend on the vertex lines
    // before them. Infinity is written as 1e39, too large for single precision, so it is read as
    // infinity again. Index -1 becomes corner 0, and a usemtl line stands where the code changes.
    EXPECT_EQ(back.obj,
              "# map.txt as an OBJ mesh: each material names the terrain code of its faces\n"
              "mtllib m.mtl\n"
              "v 1.00 2.00 3.00\n"
              "v -0.00 1e39 -1e39\n"
              "usemtl deep_ocean\n"
              "f 1 2 2\n"
              "v 5.50 6.50 7.50\n"
              "usemtl river\n"
              "f 0 4 -10\n"  // -7 is relative to the 3 vertex lines before it
              "v 8.00 9.00 10.00\n");
    EXPECT_EQ(convert(back.obj), map_txt);
}

// Puts a fault list into one string for comparing: the full count, a colon, then the line numbers
// kept. The count can be larger than the number of lines shown.
std::string lines_text(const objmap::fault_list& faults) {
    std::string text = std::to_string(faults.count) + ":";
    for (int i = 0; i < faults.lines_kept; ++i) text += " " + std::to_string(faults.lines[i]);
    return text;
}

// Codes no keyword gives, indices outside the vertices, infinite values and
// values no float is written as: each counted with its first ten lines.
TEST(ReverseMap, NotesWhatCantComeBackWithItsLines) {
    std::string map_txt = "3\r\n1.00 2.00 3.00\r\n1.#J 16777217.00 -1.#J\r\n123456789012.00 0.00 0.00\r\n";
    const int codes[] = {6, 14, -3, 99999, 0};
    std::string faces;
    int face_count = 0;
    for (int code : codes) {
        for (int i = 0; i < 12; ++i) {
            // For i = 0, 3, 6 and 9 the second index is 3, just past the last vertex 2. That makes
            // 4 records a code and 20 in all.
            faces += "  " + std::to_string(code) + " 0  3  0  " + std::to_string(i % 3 == 0 ? 3 : 1) + "  2\r\n";
            ++face_count;
        }
    }
    map_txt += std::to_string(face_count) + "\r\n" + faces;
    const reversed back = reverse_in_memory(map_txt);
    ASSERT_EQ(back.reversal.status, objmap::status_success) << back.reversal.fault;
    const map_reversal& reversal = back.reversal;
    // The codes come sorted by number, not in the order they were met: -3, 0, 6, 14, 99999.
    ASSERT_EQ(reversal.codes.size(), 5u);
    EXPECT_EQ(reversal.codes[0].code, -3);
    EXPECT_EQ(lines_text(reversal.codes[0].faces), "12: 30 31 32 33 34 35 36 37 38 39");
    EXPECT_EQ(reversal.codes[1].code, 0);
    EXPECT_EQ(lines_text(reversal.codes[1].faces), "12: 54 55 56 57 58 59 60 61 62 63");
    EXPECT_EQ(reversal.codes[2].code, 6);
    EXPECT_EQ(lines_text(reversal.codes[2].faces), "12: 6 7 8 9 10 11 12 13 14 15");
    EXPECT_EQ(reversal.codes[4].code, 99999);
    // Every third face of each code reaches vertex 3 of 3.
    EXPECT_EQ(lines_text(reversal.outside), "20: 6 9 12 15 18 21 24 27 30 33");
    EXPECT_EQ(lines_text(reversal.infinite), "2: 3");
    // Single precision has no 16777217, since from 2 to the 24th on its numbers lie 2 apart. Near
    // 123456789012 they lie 8192 apart.
    EXPECT_EQ(lines_text(reversal.not_given), "2: 3 4");
    // Code 0 has a keyword and is listed without lines; the other codes are shown with their first
    // ten lines and dots for the rest.
    EXPECT_EQ(objmap::describe_reversal(reversal),
              "map.txt: 3 vertices, 60 triangles\n"
              "triangles by terrain code and material:\n"
              "   0 ocean: 12\n"
              "codes that no keyword gives (objmap gives their triangles code 0, as ocean):\n"
              "  -3 as code_-3: 12, on lines 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, ...\n"
              "   6 as code_6: 12, on lines 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, ...\n"
              "  14 as code_14: 12, on lines 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, ...\n"
              "99999 as code_99999: 12, on lines 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, ...\n"
              "triangles with an index outside the 3 vertices, kept as they are: 20, on lines 6, 9, 12, 15, 18, "
              "21, 24, 27, 30, 33, ...\n"
              "infinite vertex values, written as 1e39 to come back: 2, on line 3\n"
              "vertex values that no single-precision number is written as (objmap writes the nearest): 2, on "
              "lines 3, 4\n");
    // objmap gives back map.txt but for exactly those codes, as 0, and the
    // nearest values' texts.
    std::string expected = map_txt;
    for (const char* code : {"  6 0", "  14 0", "  -3 0", "  99999 0"}) {
        // Replaces one match at a time until none is left. The loop ends because the new text "  0
        // 0" contains none of the texts searched for.
        for (std::size_t at; (at = expected.find(code)) != std::string::npos;) {
            expected.replace(at, std::string(code).size(), "  0 0");
        }
    }
    // The nearest single-precision numbers, written out. Both replacements are as long as the text
    // they replace.
    expected.replace(expected.find("16777217.00"), 11, "16777216.00");
    expected.replace(expected.find("123456789012.00"), 15, "123456790528.00");
    EXPECT_EQ(convert(back.obj), expected);
}

// The expected colour line, made with the C library as a yardstick for the program's own
// formatting: byte 128 gives 128 / 255 = 0.50196, written 0.5020.
std::string kd_line(objmap::rgb_colour colour) {
    char text[64];
    std::snprintf(text, sizeof text, "Kd %.4f %.4f %.4f\n", colour.red / 255.0, colour.green / 255.0,
                  colour.blue / 255.0);
    return text;
}

TEST(MaterialLibrary, HoldsEachCodeMetInThePreviewsColour) {
    // Code 15 is met twice, with 6 and 0 in between, and code 6 has no keyword.
    const reversed back = reverse_in_memory("3\r\n0.00 0.00 0.00\r\n1.00 0.00 0.00\r\n0.00 1.00 0.00\r\n4\r\n"
                                            "  15 0  3  0  1  2\r\n  6 0  3  0  1  2\r\n"
                                            "  0 0  3  0  1  2\r\n  15 0  3  0  1  2\r\n");
    ASSERT_EQ(back.reversal.status, objmap::status_success) << back.reversal.fault;
    // One material for each code in rising order, so 15 appears once and last. A code without a
    // keyword is named after its number and gets the colour for unknown materials.
    EXPECT_EQ(objmap::make_material_library(back.reversal),
              "# the terrain codes of map.txt, each in the colour objmap-preview draws it in\n"
              "newmtl ocean\n" + kd_line(objmap::terrain_colour(0)) +
              "newmtl code_6\n" + kd_line(objmap::unknown_material_colour) +
              "newmtl deep_ocean\n" + kd_line(objmap::terrain_colour(15)));
    // Every byte's fraction of 255, as the C library rounds it.
    for (int byte = 0; byte < 256; ++byte) {
        // All three channels get the same byte, so each of the 256 values is tried in all three
        // places.
        const objmap::rgb_colour grey = {static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(byte),
                                         static_cast<std::uint8_t>(byte)};
        std::string text;
        char buffer[objmap::longest_obj_line * 2];
        objmap::mesh_output output;
        // The sink is a plain function with a context pointer, here the address of text, so text
        // has to outlive output. The lambda can serve because it captures nothing.
        objmap::open_mesh_output(&output,
                                 objmap::byte_sink{&text,
                                                   [](void* context, const char* data, std::size_t size, int*) {
                                                       static_cast<std::string*>(context)->append(data, size);
                                                       return true;
                                                   }},
                                 buffer, sizeof buffer);
        // The 1 is the length of the name "g".
        objmap::write_mtl_material(&output, "g", 1, grey.red, grey.green, grey.blue);
        // Lines may still wait in the buffer, so text is complete only after this flush.
        ASSERT_TRUE(objmap::flush_mesh_output(&output));
        EXPECT_EQ(text, "newmtl g\n" + kd_line(grey)) << byte;
    }
}

// bytes is a whole map.txt and fault the exact report expected for it, without the "map.txt: "
// that the program puts before it on the console.
struct bad_map {
    const char* name;
    std::string bytes;
    std::string fault;
};

const std::string three_vertices = "3\r\n1.00 2.00 3.00\r\n4.00 5.00 6.00\r\n7.00 8.00 9.00\r\n";
// A complete, valid map.txt of 74 bytes. Both strings must stay above bad_maps, which copies them
// while the file's constants are being built in order.
const std::string triangle = three_vertices + "1\r\n  15 0  3  0  1  2\r\n";

// The row with a zero byte gives its length, 20, because a string made from a bare literal would
// end at the zero. The byte order mark is a literal of its own, as the digit 1 right after \xBF
// would be read as part of the escape.
const bad_map bad_maps[] = {
    {"empty", "", "line 1: the file is empty, with no vertex count"},
    {"an OBJ mesh", "v 1 2 3\nv 4 5 6\n", "line 1: ends with a line feed alone, not CR LF"},
    {"no vertex count", "1.00 2.00 3.00\r\n", "line 1: is not a vertex count (a whole number)"},
    {"a face record first", "  15 0  3  0  1  2\r\n", "line 1: is not a vertex count (a whole number)"},
    {"fewer vertex records than counted", "3\r\n1.00 2.00 3.00\r\n",
     "line 2: the file ends after 1 of the 3 vertex records that line 1 counts"},
    {"more vertex records than counted", "1\r\n1.00 2.00 3.00\r\n1.00 2.00 3.00\r\n",
     "line 3: one vertex record more than the 1 that line 1 counts"},
    {"no face count line", "3\r\n1.00 2.00 3.00\r\n4.00 5.00 6.00\r\n7.00 8.00 9.00\r\n  15 0  3  0  1  2\r\n",
     "line 5: a face record before any face count line"},
    {"fewer face records than counted", three_vertices + "2\r\n  15 0  3  0  1  2\r\n",
     "line 6: the file ends after 1 of the 2 face records that line 5 counts"},
    {"more face records than counted", triangle + "  15 0  3  0  1  2\r\n",
     "line 7: one face record more than the 1 that line 5 counts"},
    {"a face count line without faces", "0\r\n1\r\n", "line 2: the face count line has no face record after it"},
    {"a second face count line", triangle + "1\r\n", "line 7: a second face count line (the first is line 5)"},
    {"a vertex record right after the face count line",
     "4\r\n1.00 2.00 3.00\r\n4.00 5.00 6.00\r\n7.00 8.00 9.00\r\n1\r\n1.00 1.00 1.00\r\n",
     "line 6: a vertex record between the face count line and the first face record"},
    {"three decimals", "1\r\n1.000 2.00 3.00\r\n",
     "line 2: is not a vertex record (three coordinates with two decimals, a space between them)"},
    {"two coordinates", "1\r\n1.00 2.00\r\n",
     "line 2: is not a vertex record (three coordinates with two decimals, a space between them)"},
    {"two spaces between coordinates", "1\r\n1.00  2.00 3.00\r\n",
     "line 2: is not a vertex record (three coordinates with two decimals, a space between them)"},
    {"a leading zero", "1\r\n01.00 2.00 3.00\r\n",
     "line 2: is not a vertex record (three coordinates with two decimals, a space between them)"},
    {"an exponent", "1\r\n1e5 2.00 3.00\r\n",
     "line 2: is not a vertex record (three coordinates with two decimals, a space between them)"},
    {"a trailing space", "1\r\n1.00 2.00 3.00 \r\n",
     "line 2: is not a vertex record (three coordinates with two decimals, a space between them)"},
    {"a coordinate beyond single precision", "1\r\n1.00 2.00 340282356779733661637539395458142568448.00\r\n",
     "line 2: the coordinate 340282356779733661637539395458142568448.00 is beyond single precision"},
    {"a coordinate of 40 digits", "1\r\n1000000000000000000000000000000000000000.00 2.00 3.00\r\n",
     "line 2: the coordinate 1000000000000000000000000000000000000000.00 is beyond single precision"},
    {"a face record with a 4", three_vertices + "1\r\n  15 0  4  0  1  2\r\n",
     "line 6: is not a face record (two spaces, a terrain code, \" 0  3\", and three indices, two spaces "
     "before each)"},
    {"a face record of two indices", three_vertices + "1\r\n  15 0  3  0  1\r\n",
     "line 6: is not a face record (two spaces, a terrain code, \" 0  3\", and three indices, two spaces "
     "before each)"},
    {"a code beyond 32 bits", three_vertices + "1\r\n  2147483648 0  3  0  1  2\r\n",
     "line 6: the terrain code 2147483648 is out of range"},
    {"an index beyond 64 bits",
     three_vertices + "1\r\n  15 0  3  0  1  9223372036854775808\r\n",
     "line 6: the index 9223372036854775808 is out of range"},
    {"an index no face line gives",
     three_vertices + "1\r\n  15 0  3  0  9223372036854775807  1\r\n",
     "line 6: the index 9223372036854775807 is out of range: no face line gives it"},
    {"a count beyond 64 bits", "99999999999999999999\r\n", "line 1: the count 99999999999999999999 is out of range"},
    {"a negative count", "-1\r\n", "line 1: is not a vertex count (a whole number)"},
    {"cut inside a line", triangle.substr(0, triangle.size() - 4),
     "line 6: ends without CR LF: the file is cut short"},
    {"cut between CR and LF", triangle.substr(0, triangle.size() - 1),
     "line 6: ends without CR LF: the file is cut short"},
    {"an empty line", "1\r\n\r\n", "line 2: is empty"},
    {"a zero byte", std::string("1\r\n1.00 2\0.00 3.00\r\n", 20), "line 2: holds a byte that is not text (0x00)"},
    {"a byte order mark", "\xEF\xBB\xBF" "1\r\n", "line 1: holds a byte that is not text (0xEF)"},
    {"binary", std::string(4000, '\x01'), "line 1: holds a byte that is not text (0x01)"},
    {"an overlong line", "1\r\n" + std::string(300, '7') + "\r\n", "line 2: is longer than any record"},
};

TEST(ReverseMap, RefusesWhatIsNoMapTxtNamingTheLine) {
    for (const bad_map& bad : bad_maps) {
        SCOPED_TRACE(bad.name);
        const reversed back = reverse_in_memory(bad.bytes);
        EXPECT_EQ(back.reversal.status, objmap::status_input_failed);
        EXPECT_EQ(back.reversal.fault, bad.fault);
        // A refusal over content carries a text and no system error number; a failed read is the
        // other way round.
        EXPECT_EQ(back.reversal.error, 0);
    }
}

TEST(ReverseMap, AReadErrorIsTheInputsFailure) {
    objmap_test::memory_file file;
    file.bytes = triangle;
    file.read_error_at = 10;
    file.read_lengths = {10};
    objmap_test::memory_sink sink;
    std::vector<char> input(objmap::minimum_map_input_capacity);
    std::vector<char> output(objmap::longest_obj_line);
    const objmap::reversal_buffers buffers{input.data(), input.size(), output.data(), output.size()};
    map_reversal reversal;
    objmap::reverse_map(objmap_test::memory_source(&file), objmap_test::memory_byte_sink(&sink), "m.mtl", buffers,
                        &reversal);
    EXPECT_EQ(reversal.status, objmap::status_input_failed);
    EXPECT_EQ(reversal.error, EIO);
    // The ten bytes end inside a line, yet the report must be the read error and not a file cut
    // short.
    EXPECT_EQ(reversal.fault, "");
}

TEST(ReverseMap, AFailedWriteIsTheOutputsFailure) {
    // The whole mesh would take 166 bytes. With no room even the header fails; with 100 the two
    // header lines, 89 bytes, still fit and the first vertex line doesn't.
    for (const std::size_t room : {std::size_t{0}, std::size_t{100}}) {
        objmap_test::memory_file file;
        file.bytes = triangle;
        objmap_test::memory_sink sink;
        sink.room = room;
        std::vector<char> input(objmap::minimum_map_input_capacity);
        std::vector<char> output(objmap::longest_obj_line);
        const objmap::reversal_buffers buffers{input.data(), input.size(), output.data(), output.size()};
        map_reversal reversal;
        objmap::reverse_map(objmap_test::memory_source(&file), objmap_test::memory_byte_sink(&sink), "m.mtl",
                            buffers, &reversal);
        EXPECT_EQ(reversal.status, objmap::status_output_failed);
        EXPECT_EQ(reversal.error, ENOSPC);
    }
}

// Every text of two decimals below 100000 comes back without being read: held
// against reading it and writing the value again.
TEST(RereadCoordinateText, EveryTextBelowOneHundredThousandComesBack) {
    char text[objmap::coordinate_text_capacity];
    char written[objmap::coordinate_text_capacity];
    // Differences are counted and checked once at the end, so a systematic fault gives one message
    // and not millions.
    long differing = 0;
    // Runs from 0.00 to 99999.99 with both signs, -0.00 included: 20 million texts. Below 131072
    // neighbouring floats lie at most 1/128 apart, so the nearest one is less than 0.005 away and
    // rounds to the same two decimals.
    for (std::uint64_t hundredths = 0; hundredths < 10000000; ++hundredths) {
        for (const bool negative : {false, true}) {
            const char* end = objmap::format_hundredths(negative, hundredths, text);
            const std::size_t length = static_cast<std::size_t>(end - text);
            ASSERT_EQ(objmap::reread_coordinate_text(text, length), objmap::rereads_as_written);
            float value = 0;
            // The slow way that the shortcut must agree with: read the text as a float, then write
            // that float again.
            ASSERT_NE(objmap::read_coordinate_in(text, text, end, &value), nullptr);
            const char* written_end = objmap::format_coordinate(value, written);
            if (written_end - written != end - text || std::memcmp(written, text, length) != 0) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(RereadCoordinateText, TellsLargerTextsApart) {
    // For both 131072.01 and 131072.02 the nearest float is 131072.015625, written as 131072.02,
    // so only the second text comes back. The largest float is written with zeros after 17 digits,
    // so its full digits are a different text.
    const struct {
        const char* text;
        objmap::coordinate_rereading rereading;
    } cases[] = {
        {"100000.01", objmap::rereads_as_written},
        {"131072.02", objmap::rereads_as_written},
        {"131072.01", objmap::rereads_as_other},  // the floats around it lie 1/64 apart
        {"-16777216.00", objmap::rereads_as_written},
        {"16777217.00", objmap::rereads_as_other},
        {"340282346638528860000000000000000000000.00", objmap::rereads_as_written},
        {"340282346638528859811704183484516925440.00", objmap::rereads_as_other},  // FLT_MAX in full
        {"340282356779733661637539395458142568448.00", objmap::rereads_infinite},
    };
    // The last row is exactly half way between the largest float and 2 to the 128th, and rounding
    // such a tie to even gives infinity.
    for (const auto& entry : cases) {
        EXPECT_EQ(objmap::reread_coordinate_text(entry.text, std::string(entry.text).size()), entry.rereading)
            << entry.text;
    }
}

// The same mesh and the same notes, failure included, in parts on threads.
void expect_same_in_parts(const std::string& map_txt) {
    // The single pass with its smallest buffers sets the expected result for all the plans below.
    const reversed one = reverse_in_memory(map_txt);
    // Parts of 1 or 5 bytes are shorter than a record, so borders fall inside lines and between CR
    // and LF. The largest size exceeds the texts given here, which leaves a single part.
    for (const std::uint64_t part_size : {1, 5, 17, 64, 256, 1000, 1 << 20}) {
        for (const int threads : {1, 2, 4}) {
            SCOPED_TRACE(std::to_string(part_size) + " bytes a part, " + std::to_string(threads) + " threads");
            objmap_test::memory_file file;
            file.bytes = map_txt;
            objmap_test::memory_sink sink;
            objmap::reversal_plan plan;
            plan.thread_count = threads;
            plan.part_size = part_size;
            map_reversal parts;
            objmap::reverse_map_in_parts(objmap_test::memory_source(&file), map_txt.size(),
                                         objmap_test::memory_byte_sink(&sink), "m.mtl", plan, &parts);
            const map_reversal& whole = one.reversal;
            // Fatal, because the comparisons below make sense only when both passes ended alike.
            // It leaves this helper, and with it the remaining plans for this text.
            ASSERT_EQ(parts.status, whole.status);
            EXPECT_EQ(parts.fault, whole.fault);
            EXPECT_EQ(parts.error, whole.error);
            // After a failure only status, fault and error have to agree; what had been written or
            // noted by then is not compared.
            if (whole.status != objmap::status_success) continue;
            EXPECT_TRUE(sink.bytes == one.obj);
            EXPECT_EQ(parts.vertex_records, whole.vertex_records);
            EXPECT_EQ(parts.face_records, whole.face_records);
            // Fatal as well, since the loop below uses one list's size to index both.
            ASSERT_EQ(parts.codes.size(), whole.codes.size());
            for (std::size_t i = 0; i < whole.codes.size(); ++i) {
                EXPECT_EQ(parts.codes[i].code, whole.codes[i].code);
                EXPECT_EQ(lines_text(parts.codes[i].faces), lines_text(whole.codes[i].faces));
            }
            // The line numbers count from the start of the file, so a part has to allow for the
            // lines before it, and joined lists must keep the first ten in file order.
            EXPECT_EQ(lines_text(parts.outside), lines_text(whole.outside));
            EXPECT_EQ(lines_text(parts.infinite), lines_text(whole.infinite));
            EXPECT_EQ(lines_text(parts.not_given), lines_text(whole.not_given));
        }
    }
}

TEST(ReverseInParts, EqualsTheOnePassOnEveryMesh) {
    for (const mesh_case& mesh : round_trip_meshes) {
        SCOPED_TRACE(mesh.name);
        expect_same_in_parts(convert(mesh.obj));
    }
    std::string faults = "3\r\n1.00 2.00 3.00\r\n1.#J 16777217.00 -1.#J\r\n1.00 1.00 1.00\r\n40\r\n";
    // Indices 3 and 4 are outside the three vertices: 16 of the 40 records, more than the ten
    // lines a list keeps, so lists from several parts have to be cut when joined.
    for (int i = 0; i < 40; ++i) faults += "  " + std::to_string(i % 17) + " 0  3  0  " + std::to_string(i % 5) + "  2\r\n";
    expect_same_in_parts(faults);
}

TEST(ReverseInParts, FailsAsTheOnePassDoes) {
    for (const bad_map& bad : bad_maps) {
        SCOPED_TRACE(bad.name);
        // A part that starts in the middle of a bad file may meet a fault of its own; the one
        // reported must still be the single pass's, with the same line number.
        expect_same_in_parts(bad.bytes);
    }
    objmap_test::memory_file file;
    file.bytes = triangle;
    // Byte 40 of 74 lies beyond the first two stretches of 16 bytes, so the failure comes neither
    // at the start nor at the end of the input.
    file.read_error_at = 40;
    objmap_test::memory_sink sink;
    objmap::reversal_plan plan;
    plan.thread_count = 2;
    plan.part_size = 16;
    map_reversal parts;
    objmap::reverse_map_in_parts(objmap_test::memory_source(&file), triangle.size(),
                                 objmap_test::memory_byte_sink(&sink), "m.mtl", plan, &parts);
    EXPECT_EQ(parts.status, objmap::status_input_failed);
    // The system's error number must get from the threads to the caller, as in the single pass.
    EXPECT_EQ(parts.error, EIO);
}

}  // namespace
