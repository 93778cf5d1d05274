#pragma once
// The colour of each terrain code, one for triangles of an unknown material:
// the preview draws in them and a mesh written back from map.txt carries them
// in its materials, so a map looks the same in both.
#include <cstdint>

#include "formats/mesh_records.h"

namespace objmap {

struct rgb_colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The colour of a terrain code from 0 to highest_terrain_code.
rgb_colour terrain_colour(terrain_code code);

// Triangles whose material has no keyword: no terrain's colour is near it.
constexpr rgb_colour unknown_material_colour = {255, 0, 255};

}  // namespace objmap
