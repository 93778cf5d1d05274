#pragma once
// Writing the numbers of the terrain mesh file, byte for byte the same on every
// platform: no C library formatting, no locale.
#include <cstdint>

namespace objmap {

// Longest text format_coordinate writes: a sign, 39 integer digits, ".00".
constexpr int coordinate_text_capacity = 48;
// Longest text format_integer writes: a sign and 19 digits.
constexpr int integer_text_capacity = 20;

// Writes a coordinate in fixed point with two decimals: the value rounded to 17
// significant digits (later digits become 0), then to two decimals, halves away
// from zero both times; negative values and negative zero keep their '-'.
// Infinities are written "1.#J" and "-1.#J"; NaN (never read from a file) "1.#R".
// Returns the position past the text. out needs coordinate_text_capacity bytes:
// the bytes past the text may be written too (digits go out eight at a time).
char* format_coordinate(float value, char* out);

// Writes hundredths / 100 with two decimals, after a '-' when negative: the
// text format_coordinate writes for a value that rounds to these hundredths.
// out needs coordinate_text_capacity bytes, which may all be written.
char* format_hundredths(bool negative, std::uint64_t hundredths, char* out);

// Writes an integer in decimal with the fewest digits and a '-' when negative.
// Returns the position past the text. out needs integer_text_capacity bytes,
// which may all be written.
char* format_integer(std::int64_t value, char* out);

}  // namespace objmap
