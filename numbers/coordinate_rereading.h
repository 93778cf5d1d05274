#pragma once
// Whether a vertex record's coordinate text, read back as a vertex line's
// number, is written as the same text again.
#include <cstddef>

namespace objmap {

enum coordinate_rereading {
    rereads_as_written,  // the value read is written as this text
    rereads_as_other,    // no single-precision value is written as this text
    rereads_infinite,    // beyond the single-precision range
};

// text: fixed point with two decimals, after a '-' when negative, as
// format_coordinate writes a finite value.
coordinate_rereading reread_coordinate_text(const char* text, std::size_t length);

}  // namespace objmap
