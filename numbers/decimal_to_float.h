#pragma once
// Second stage of reading a coordinate: a scanned decimal number turned into
// the nearest single-precision value (ties to even).
#include "numbers/decimal_scan.h"

namespace objmap {

// Fast path for the common shapes (up to 15 or so significant digits and a
// small exponent). Returns false, leaving *value alone, when it can't be sure of
// the correctly rounded result; the exact reader then decides.
bool convert_decimal_fast(const decimal_number& number, float* value);

// The same for a number of the word shape (scan_word_decimal): at most 14
// digits, so this fails only for a double exactly halfway between two floats.
bool convert_word_decimal(const word_decimal& number, float* value);

}  // namespace objmap
