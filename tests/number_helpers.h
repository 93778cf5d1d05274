#pragma once
// What the number tests share: a float's bits and back, and the value the
// exact reader gives a text.
#include <cstdint>
#include <cstring>
#include <string>

#include "numbers/decimal_scan.h"
#include "numbers/decimal_to_float_exact.h"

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

}  // namespace objmap_test
