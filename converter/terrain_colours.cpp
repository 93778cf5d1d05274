#include "converter/terrain_colours.h"

namespace objmap {

namespace {

// Water in blues, land from green plains to grey mountains and white snow,
// forests in darker greens of their land. Codes that no keyword gives in grey.
constexpr rgb_colour code_colours[] = {
    {40, 100, 200},   // 0 ocean, steppe_mountain
    {150, 130, 110},  // 1 mountain
    {205, 185, 100},  // 2 steppe
    {120, 190, 80},   // 3 plain
    {235, 235, 240},  // 4 snow
    {230, 205, 140},  // 5 desert
    {128, 128, 128},  // 6
    {120, 205, 215},  // 7 ford
    {70, 150, 235},   // 8 river
    {70, 110, 60},    // 9 mountain_forest
    {140, 150, 50},   // 10 steppe_forest
    {30, 120, 40},    // 11 forest
    {150, 190, 170},  // 12 snow_forest
    {175, 155, 60},   // 13 desert_forest
    {128, 128, 128},  // 14
    {20, 40, 120},    // 15 deep_ocean
};

}  // namespace

rgb_colour terrain_colour(terrain_code code) {
    return code >= 0 && code < static_cast<terrain_code>(sizeof code_colours / sizeof code_colours[0])
               ? code_colours[code]
               : rgb_colour{128, 128, 128};
}

}  // namespace objmap
