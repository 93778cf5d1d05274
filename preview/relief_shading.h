#pragma once
// The shading that shows the relief on the terrain codes' colours, and the
// colour where no triangle lies.
#include <cstdint>

#include "converter/terrain_colours.h"

namespace objmap {

// Where no triangle lies.
constexpr rgb_colour background_colour = {0, 0, 0};

// The light comes from the picture's top left (north-west on a map) and 45°
// high: (-1/2, 1/2, 1/sqrt(2)) to the right, to the top and up.
constexpr double light_height = 0.70710678118654752;

// The darkest and lightest a colour is shaded: flat ground keeps its colour
// (1), a slope facing the light is lighter, up to one facing it straight, one
// facing away darker, down to one the light doesn't reach.
constexpr double darkest_shade = 0.5;
constexpr double lightest_shade = darkest_shade + (1 - darkest_shade) / light_height;

// How much lighter the highest ground is than the lowest, ground halfway up
// keeping its colour: large hills and valleys show even where their slopes are gentle.
constexpr double height_lightening = 0.3;

// The shade of a surface with this normal, given in the view's terms (to the
// right, to the top, up; of any length, not 0): lit from the top left and
// above, as relief maps are; the side seen from above is the one lit.
double shade_of_normal(const double* normal);

// The shade's factor for ground at this part of the mesh's height (0 lowest, 1 highest).
double shade_of_height(double height_part);

// colour times shade, each channel rounded and at most 255, packed as
// red << 16 | green << 8 | blue.
std::uint32_t shade_colour(rgb_colour colour, double shade);

// The channels of a packed colour.
rgb_colour unpack_colour(std::uint32_t packed);

}  // namespace objmap
