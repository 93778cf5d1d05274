#pragma once
// Reading a coordinate straight into the text its vertex record writes.

namespace objmap {

// Reads one coordinate at p inside the text [begin, end), as read_coordinate_in
// does, and writes at out the text format_coordinate writes for the value read
// (out needs coordinate_text_capacity bytes; those past the text may be written
// too), storing the text's end in *text_end. Returns the position past the
// number, or nullptr when p holds none.
const char* read_coordinate_text(const char* begin, const char* p, const char* end, char* out, char** text_end);

}  // namespace objmap
