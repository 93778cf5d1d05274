#pragma once
// A PNG file of 8-bit red, green and blue pixels, its rows filtered one by one
// with the filter that suits each best and compressed by zlib, so the same
// pixels give the same bytes wherever the same zlib is linked.
#include <cstdint>
#include <string>

namespace objmap {

// The PNG file of width x height pixels, rows from the top, three bytes a
// pixel. False (with out empty) when zlib has no memory for it.
bool encode_png(int width, int height, const std::uint8_t* pixels, std::string* out);

}  // namespace objmap
