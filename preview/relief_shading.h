#pragma once
// The shading that shows the relief on the terrain codes' colours, and the
// colour where no triangle lies.
#include <cstdint>

#include "converter/terrain_colours.h"

namespace objmap {

// Where no triangle lies.
constexpr rgb_colour background_colour = {0, 0, 0};

// The light's height: the up part of its direction, (-1, 1, 2) / sqrt(6).
constexpr double light_height = 0.81649658092772603;

// The darkest and lightest a colour is shaded: a flat triangle keeps its
// colour (1), a slope facing the light is lighter, up to one facing it
// straight, one facing away darker, down to one the light doesn't reach.
constexpr double darkest_shade = 0.35;
constexpr double lightest_shade = darkest_shade + (1 - darkest_shade) / light_height;

// The shade of a triangle with this normal, given in the view's terms (to the
// right, to the top, up; of any length, not 0): lit from the top left and
// above, as relief maps are.
double shade_of_normal(const double* normal);

// colour times shade, each channel rounded and at most 255, packed as
// red << 16 | green << 8 | blue.
std::uint32_t shade_colour(rgb_colour colour, double shade);

// The channels of a packed colour.
rgb_colour unpack_colour(std::uint32_t packed);

}  // namespace objmap
