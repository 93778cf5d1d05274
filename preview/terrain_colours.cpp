#include "preview/terrain_colours.h"

#include <cmath>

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

// From the top left and above, normalised: (-1, 1, 2) / sqrt(6).
constexpr double light[3] = {-light_height / 2, light_height / 2, light_height};

std::uint32_t shade_channel(std::uint8_t channel, double shade) {
    const double value = channel * shade + 0.5;
    return value >= 255 ? 255 : static_cast<std::uint32_t>(value);
}

}  // namespace

rgb_colour terrain_colour(terrain_code code) {
    return code >= 0 && code < static_cast<terrain_code>(sizeof code_colours / sizeof code_colours[0])
               ? code_colours[code]
               : rgb_colour{128, 128, 128};
}

double shade_of_normal(const double* normal) {
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    double facing = (normal[0] * light[0] + normal[1] * light[1] + normal[2] * light[2]) / length;
    if (normal[2] < 0) facing = -facing;  // the side seen from above
    // A flat triangle faces the light by light[2]: that gives its own colour.
    double shade = darkest_shade + (1 - darkest_shade) * facing / light[2];
    if (shade < darkest_shade) shade = darkest_shade;
    if (shade > lightest_shade) shade = lightest_shade;
    return shade;
}

std::uint32_t shade_colour(rgb_colour colour, double shade) {
    return shade_channel(colour.red, shade) << 16 | shade_channel(colour.green, shade) << 8 |
           shade_channel(colour.blue, shade);
}

rgb_colour unpack_colour(std::uint32_t packed) {
    rgb_colour colour;
    colour.red = static_cast<std::uint8_t>(packed >> 16);
    colour.green = static_cast<std::uint8_t>(packed >> 8);
    colour.blue = static_cast<std::uint8_t>(packed);
    return colour;
}

}  // namespace objmap
