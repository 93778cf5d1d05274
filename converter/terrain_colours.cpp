#include "converter/terrain_colours.h"

namespace objmap {

namespace {

// Water in blues, land from green plains to brown mountains and white snow,
// forests in deeper greens, each its own family's colour. Every one is light
// enough for the shading to show (CIE L* at least 35) and at least 20 apart
// from every other and from the unknown material's magenta (CIE76 ΔE).
// Codes that no keyword gives in grey.
constexpr rgb_colour code_colours[] = {
    {30, 125, 205},   // 0 ocean, steppe_mountain
    {150, 120, 100},  // 1 mountain
    {220, 190, 90},   // 2 steppe
    {140, 200, 80},   // 3 plain
    {250, 250, 252},  // 4 snow
    {245, 225, 180},  // 5 desert
    {128, 128, 128},  // 6
    {150, 225, 215},  // 7 ford
    {80, 185, 245},   // 8 river
    {85, 115, 85},    // 9 mountain_forest
    {150, 160, 30},   // 10 steppe_forest
    {35, 140, 55},    // 11 forest
    {170, 185, 210},  // 12 snow_forest
    {200, 140, 70},   // 13 desert_forest
    {128, 128, 128},  // 14
    {65, 75, 185},    // 15 deep_ocean
};

}  // namespace

rgb_colour terrain_colour(terrain_code code) {
    return code >= 0 && code < static_cast<terrain_code>(sizeof code_colours / sizeof code_colours[0])
               ? code_colours[code]
               : rgb_colour{128, 128, 128};
}

}  // namespace objmap
