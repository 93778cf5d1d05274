#pragma once
// What the number tests share: a float's bits and back, the value the exact
// reader gives a text, and the texts of both formatters.
#include <cstdint>
#include <cstring>
#include <string>

#include "numbers/decimal_scan.h"
#include "numbers/decimal_to_float_exact.h"
#include "numbers/number_format.h"
#include "numbers/number_format_exact.h"

namespace objmap_test {

inline std::uint32_t bits_of(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float float_of_bits(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// What the exact reader makes of the number at the start of text.
inline float exact_value(const std::string& text) {
    objmap::decimal_number number;
    objmap::scan_decimal(text.data(), text.data(), text.data() + text.size(), &number);
    return objmap::convert_decimal_exact(number);
}

// The text format_coordinate writes for value, and the exact formatter's.
inline std::string coordinate_text(float value) {
    char text[objmap::coordinate_text_capacity];
    return std::string(text, objmap::format_coordinate(value, text));
}

inline std::string exact_coordinate_text(float value) {
    char text[objmap::coordinate_text_capacity];
    return std::string(text, objmap::format_coordinate_exact(value, text));
}

}  // namespace objmap_test
