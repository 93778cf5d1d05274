#pragma once
// The records a translating pass holds between lines.
#include <cstdint>

#include "numbers/number_format.h"

namespace objmap {

// The last coordinates read, each held as the text its vertex record writes
// (format_coordinate's); a vertex line overwrites those it supplies. 0 until
// supplied.
struct held_vertex {
    char text[3][coordinate_text_capacity] = {{'0', '.', '0', '0'}, {'0', '.', '0', '0'}, {'0', '.', '0', '0'}};
    std::uint8_t length[3] = {4, 4, 4};
};

// A 0-based vertex index held as the text its face record writes (format_integer's).
struct index_text {
    char text[integer_text_capacity] = {'-', '1'};
    std::uint8_t length = 2;
};

// The last 0-based indices read; a face line overwrites those it supplies.
// -1 until supplied.
struct held_face {
    index_text index[3];
};

// The fields of a held vertex or face (or of their values) at or past
// fields_held are still those in force before a part: they take before's.
template <typename Field>
inline void fill_fields_from(Field* fields, int fields_held, const Field* before) {
    for (int i = fields_held; i < 3; ++i) fields[i] = before[i];
}

// Carries held fields on over one part, in file order: the fields the part
// left unsupplied (at or past fields_held) are those before it, and then what
// it leaves held is what holds before the next part.
template <typename Field>
inline void carry_fields_over(Field* fields, int fields_held, Field* before) {
    fill_fields_from(fields, fields_held, before);
    for (int i = 0; i < 3; ++i) before[i] = fields[i];
}

// The code written as the first field of a face record.
using terrain_code = std::int32_t;

// The code in force before any material line.
constexpr terrain_code initial_terrain_code = 15;

}  // namespace objmap
