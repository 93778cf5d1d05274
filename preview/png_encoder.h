#pragma once
// A PNG file of 8-bit red, green and blue pixels, compressed by our own
// deflate (one block of the fixed codes, matches found through a hash of
// three bytes), so the same pixels give the same bytes on every platform.
#include <cstddef>
#include <cstdint>
#include <string>

namespace objmap {

// The PNG file of width x height pixels, rows from the top, three bytes a
// pixel. Every row is stored after the "Sub" filter.
std::string encode_png(int width, int height, const std::uint8_t* pixels);

// The zlib stream of data (deflate with fixed codes and an Adler-32 check).
std::string compress_zlib(const std::uint8_t* data, std::size_t size);

// The CRC-32 of PNG chunks and the Adler-32 of zlib streams.
std::uint32_t crc32_of(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t adler32_of(const std::uint8_t* data, std::size_t size);

}  // namespace objmap
