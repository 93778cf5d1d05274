// Terrain codes of material lines, and the report of unknown materials.
#include <gtest/gtest.h>

#include <string>

#include "converter/terrain_classification.h"
#include "tests/memory_streams.h"

namespace {

// Checks both directions between material lines and terrain codes. One test runs a table of lines
// through classify_material and compares the code and the console text. The other starts from the
// codes, turns each keyword into a line and expects find_terrain_code to return the same code.
struct material_case {
    std::string text;
    // The text never holds the feed itself. This flag alone decides whether the message ends in
    // one, as the two lava rows show.
    bool line_feed;
    objmap::terrain_code code;
    std::string shown;  // on standard output
};

TEST(ClassifyMaterial, GivesTheFirstKeywordsCode) {
    // Keyword order decides, not position in the line: snowy_plain gives 3 (plain) although snow,
    // 4, stands earlier in the text. Longer names must win over those they contain, so
    // mountain_forest gives 9, not 1 or 11.
    const material_case cases[] = {
        {"usemtl deep_ocean", true, 15, ""},
        {"usemtl deep_ocean_2", true, 15, ""},
        {"usemtl ocean", true, 0, ""},
        {"usemtl ocean_shallow", true, 0, ""},
        {"usemtl steppe_mountain", true, 0, ""},
        {"usemtl mountain_forest", true, 9, ""},
        {"usemtl mountain", true, 1, ""},
        {"usemtl steppe_forest", true, 10, ""},
        {"usemtl desert_forest", true, 13, ""},
        {"usemtl snow_forest", true, 12, ""},
        {"usemtl forest", true, 11, ""},
        {"usemtl forest_steppe", true, 11, ""},
        {"usemtl steppe", true, 2, ""},
        {"usemtl plain", true, 3, ""},
        {"usemtl snowy_plain", true, 3, ""},
        {"usemtl snow", true, 4, ""},
        {"usemtl desert", true, 5, ""},
        {"usemtl river", true, 8, ""},
        {"usemtl riverford", true, 8, ""},
        {"usemtl ford", true, 7, ""},
        {"usemtl mountain steppe_forest", true, 1, ""},
        {"# usemtl forest", true, 11, ""},
        {"usemtl Ocean", true, 0, "material unknown: usemtl Ocean\n"},
        {"usemtl lava", true, 0, "material unknown: usemtl lava\n"},
        {"usemtl lava", false, 0, "material unknown: usemtl lava"},
        {"usemtl la\rva", true, 0, "material unknown: usemtl la\rva\n"},
        // Nothing past a zero byte is seen: no keyword, and no line feed in the message.
        {std::string("usemtl x\0ocean", 14), true, 0, "material unknown: usemtl x"},
    };
    for (const material_case& entry : cases) {
        SCOPED_TRACE(entry.text);
        objmap::mesh_line line;
        line.text = entry.text.data();
        // Taken from the string's size, so the bytes after an embedded zero still count towards
        // the length.
        line.length = entry.text.size();
        line.has_line_feed = entry.line_feed;
        line.number_end = line.length;
        // A new console for each row, so no message carries over into the next comparison.
        objmap_test::memory_console console;
        EXPECT_EQ(objmap::classify_material(line, objmap_test::memory_console_of(&console)), entry.code);
        EXPECT_EQ(console.output, entry.shown);
        EXPECT_EQ(console.error, "");
    }
}

// Written back as a material line, each code's keyword gives that code again;
// the codes without one are exactly those no keyword gives.
TEST(KeywordOfCode, GivesBackItsCode) {
    int codes_with_keyword = 0;
    // Runs one past each end of the range, so codes outside it are tried too.
    for (objmap::terrain_code code = -1; code <= objmap::highest_terrain_code + 1; ++code) {
        SCOPED_TRACE(code);
        const char* keyword = objmap::keyword_of_code(code);
        const char* listed[16];
        if (keyword == nullptr) {
            EXPECT_EQ(objmap::list_terrain_keywords(code, listed, 16), 0);
            // A null keyword must not reach the string concatenation below.
            continue;
        }
        ++codes_with_keyword;
        const std::string text = std::string("usemtl ") + keyword;
        objmap::mesh_line line;
        line.text = text.data();
        line.length = text.size();
        line.has_line_feed = true;
        line.number_end = line.length;
        EXPECT_EQ(objmap::find_terrain_code(line), code);
    }
    // Keeps the loop from passing when keywords go missing: codes 0 to 15 without 6 and 14 leave
    // 14.
    EXPECT_EQ(codes_with_keyword, 14);
    EXPECT_STREQ(objmap::keyword_of_code(0), "ocean");
    EXPECT_STREQ(objmap::keyword_of_code(9), "mountain_forest");
    EXPECT_STREQ(objmap::keyword_of_code(6), nullptr);
    EXPECT_STREQ(objmap::keyword_of_code(14), nullptr);
}

}  // namespace
