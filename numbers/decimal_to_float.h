#pragma once
// A scanned decimal number turned into the nearest single-precision value
// (ties to even).
#include "numbers/decimal_scan.h"

namespace objmap {

// Fast path for the common shapes (up to 15 or so significant digits and a
// small exponent). Returns false, leaving *value alone, when it can't be sure of
// the correctly rounded result; the exact conversion then decides.
bool convert_decimal_fast(const decimal_number& number, float* value);

// The nearest float: by the fast path where it is sure, by the exact
// conversion otherwise.
float convert_decimal(const decimal_number& number);

}  // namespace objmap
