#pragma once
// A PNG file of 8-bit red, green and blue pixels, its rows filtered one by one
// with the filter that suits each best and compressed by zlib (at its
// default level over a window of a few rows, or its best over 32 KiB
// where a block shrinks far), in blocks of a fixed size on every
// worker at once (each block primed with the window before it, so little is
// lost), so the same pixels give the same bytes on any number of workers
// wherever the same zlib is linked.
#include <cstdint>
#include <string>

namespace objmap {

// The PNG file of width x height pixels, rows from the top, three bytes a
// pixel, compressed on up to thread_count workers. False (with out empty)
// when zlib has no memory for it.
bool encode_png(int width, int height, const std::uint8_t* pixels, int thread_count, std::string* out);

}  // namespace objmap
