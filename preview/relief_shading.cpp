/*
 * Works out how bright the ground is drawn and applies that to its colour. Slope and height each
 * give a factor around 1, and shade_colour takes a single factor and returns the packed pixel.
 */
#include "preview/relief_shading.h"

#include <cmath>

namespace objmap {

namespace {

// From the top left, 45° high.
constexpr double light[3] = {-0.5, 0.5, light_height};

std::uint32_t shade_channel(std::uint8_t channel, double shade) {
    // Adding 0.5 before the cut to a whole number rounds to the nearest: 200 * 1.2 gives 240,
    // while 200 * 1.5 is capped at 255. shade must not be negative.
    const double value = channel * shade + 0.5;
    return value >= 255 ? 255 : static_cast<std::uint32_t>(value);
}

}  // namespace

double shade_of_normal(const double* normal) {
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    double facing = (normal[0] * light[0] + normal[1] * light[1] + normal[2] * light[2]) / length;
    // Turning the sign equals turning the normal over, so the order of a triangle's corners
    // doesn't matter.
    if (normal[2] < 0) facing = -facing;  // the side seen from above
    // A flat triangle faces the light by light[2]: that gives its own colour.
    double shade = darkest_shade + (1 - darkest_shade) * facing / light[2];
    if (shade < darkest_shade) shade = darkest_shade;
    if (shade > lightest_shade) shade = lightest_shade;
    return shade;
}

double shade_of_height(double height_part) {
    if (height_part < 0) height_part = 0;
    if (height_part > 1) height_part = 1;
    // Gives 0.85 at the lowest ground and 1.15 at the highest.
    return 1 + height_lightening * (height_part - 0.5);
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
