#pragma once
// Reading the numbers of vertex and face lines.
#include <cstdint>

namespace objmap {

// Reads one coordinate at p (white space is not skipped) and stores its
// correctly rounded single-precision value; or one whole number at p:
// optional sign, then digits, a value beyond the 64-bit range saturated to
// the nearest 64-bit value. Returns the position past the number, or nullptr
// when p holds none. p stands inside the text [begin, end), such as a line:
// they may look at any byte of it (never outside) to read eight bytes at a
// time up to the text's end.
const char* read_coordinate_in(const char* begin, const char* p, const char* end, float* value);
const char* read_index_in(const char* begin, const char* p, const char* end, std::int64_t* value);

}  // namespace objmap
