/*
 * Walks one ordered keyword table both ways: from a material line's visible text to the first
 * matching entry's code, and from a code back to its keywords.
 */
#include "converter/terrain_classification.h"

#include <cstring>

#include "formats/byte_search.h"

namespace objmap {

namespace {

struct terrain_keyword {
    const char* keyword;
    terrain_code code;
};

// Tried in this order: every compound keyword stands before the shorter ones it
// contains, and of two unrelated keywords in one name the higher one wins.
constexpr terrain_keyword keyword_table[] = {
    {"deep_ocean", 15},     {"ocean", 0},          {"steppe_mountain", 0}, {"mountain_forest", 9},
    {"mountain", 1},        {"steppe_forest", 10}, {"desert_forest", 13},  {"snow_forest", 12},
    {"forest", 11},         {"steppe", 2},         {"plain", 3},           {"snow", 4},
    {"desert", 5},          {"river", 8},          {"ford", 7},
};

}  // namespace

terrain_code find_terrain_code(const mesh_line& line) {
    const std::size_t length = visible_length(line);
    for (const terrain_keyword& entry : keyword_table) {
        // Table order decides, not position in the text: "river_forest" gives 11, as "forest" is
        // tried before "river".
        if (contains_text(line.text, length, entry.keyword, std::strlen(entry.keyword))) return entry.code;
    }
    return no_terrain_keyword;
}

terrain_code classify_material(const mesh_line& line, const console& out) {
    const terrain_code code = find_terrain_code(line);
    if (code != no_terrain_keyword) return code;
    const std::size_t length = visible_length(line);
    // The last argument is true only when the visible text runs right up to the line's feed, with
    // nothing cut off between.
    show_unknown_material(out, line.text, length, line.has_line_feed && length == line.length);
    return unknown_material_code;
}

int list_terrain_keywords(terrain_code code, const char** keywords, int capacity) {
    int count = 0;
    for (const terrain_keyword& entry : keyword_table) {
        if (entry.code != code) continue;
        // Counting goes on past capacity, but nothing is written beyond it: code 0 with capacity 1
        // stores "ocean" and returns 2.
        if (count < capacity) keywords[count] = entry.keyword;
        ++count;
    }
    return count;
}

}  // namespace objmap
