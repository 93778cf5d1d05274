#pragma once
// The exact coordinate formatter: the float's full decimal expansion rounded
// digit by digit. Slower than format_coordinate and always right; the fast one
// falls back to it for huge values and the tests hold the two together.

namespace objmap {

// Writes the same text as format_coordinate, from the exact decimal value.
// Returns the position past the text; out needs coordinate_text_capacity bytes.
char* format_coordinate_exact(float value, char* out);

}  // namespace objmap
