#pragma once
// Slow, exact references for the coordinate formatter and reader, written
// apart from numbers/ so the fuzzers and the exhaustive check hold the fast
// code against an independent account of the same rules.

namespace objmap_fuzz {

// Longest text format_coordinate_slow writes: a sign, 39 integer digits, ".00".
constexpr int slow_coordinate_text_capacity = 48;

// Writes value as the terrain mesh file does: its exact decimal expansion
// rounded to 17 significant digits (later digits 0), then to two decimals,
// halves away from zero both times; '-' for a set sign bit, "1.#J" for
// infinity, "1.#R" for NaN. Returns the position past the text.
char* format_coordinate_slow(float value, char* out);

// Reads a number at p: optional sign, digits with at most one '.', at least
// one digit, then an optional exponent (e or E, optional sign, digits; "1e"
// and "1e+" are consumed and add nothing). Stores the nearest float to its
// exact value, ties to even, overflow to infinity and underflow to zero of its
// sign. Returns the position past the number, or nullptr when p holds none.
const char* read_coordinate_slow(const char* p, const char* end, float* value);

}  // namespace objmap_fuzz
