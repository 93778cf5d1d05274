#include "numbers/coordinate_rereading.h"

#include <cmath>
#include <cstring>

#include "numbers/number_format.h"
#include "numbers/number_reader.h"

namespace objmap {

namespace {

// Below 100000 the float nearest a text lies within 2^-8 of it (steps of at
// most 2^-7 below 2^17), far inside the 0.005 that would round it to other
// hundredths: every such text comes back without being read.
constexpr std::size_t digits_always_rereading = 5;

}  // namespace

coordinate_rereading reread_coordinate_text(const char* text, std::size_t length) {
    const std::size_t sign = length > 0 && text[0] == '-' ? 1 : 0;
    if (length - sign <= digits_always_rereading + 3) return rereads_as_written;
    float value = 0;
    (void)read_coordinate_in(text, text, text + length, &value);
    if (std::isinf(value)) return rereads_infinite;
    char written[coordinate_text_capacity];
    const char* written_end = format_coordinate(value, written);
    return static_cast<std::size_t>(written_end - written) == length && std::memcmp(written, text, length) == 0
               ? rereads_as_written
               : rereads_as_other;
}

}  // namespace objmap
