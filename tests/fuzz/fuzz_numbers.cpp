// Holds the coordinate formatter and reader against the slow references:
// the first four bytes as a float bit pattern for the formatter, and the
// input as a decimal string, as it stands and made grammatical, for the reader
// and for the reading straight into a record's text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "numbers/coordinate_text.h"
#include "formats/mesh_line_reader.h"
#include "numbers/number_format.h"
#include "numbers/number_reader.h"
#include "slow_numbers.h"

namespace {

void check_formatter(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    char fast[objmap::coordinate_text_capacity];
    char slow[objmap_fuzz::slow_coordinate_text_capacity];
    const std::string fast_text(fast, objmap::format_coordinate(value, fast));
    const std::string slow_text(slow, objmap_fuzz::format_coordinate_slow(value, slow));
    if (fast_text == slow_text) return;
    std::fprintf(stderr, "format_coordinate(0x%08x) wrote \"%s\", the slow formatter \"%s\"\n",
                 static_cast<unsigned>(bits), fast_text.c_str(), slow_text.c_str());
    std::abort();
}

void check_reader(const std::string& text) {
    // A copy of exactly the text's size, so a read past its end is an ASan report.
    const std::size_t size = text.size();
    const std::unique_ptr<char[]> copy(new char[size == 0 ? 1 : size]);
    std::memcpy(copy.get(), text.data(), size);
    const char* begin = copy.get();
    const char* end = begin + size;
    float fast = 0;
    float slow = 0;
    const char* fast_end = objmap::read_coordinate_in(begin, begin, end, &fast);
    const char* slow_end = objmap_fuzz::read_coordinate_slow(begin, end, &slow);
    std::uint32_t fast_bits;
    std::uint32_t slow_bits;
    std::memcpy(&fast_bits, &fast, sizeof fast);
    std::memcpy(&slow_bits, &slow, sizeof slow);
    const auto offset = [begin](const char* p) { return p == nullptr ? -1L : static_cast<long>(p - begin); };
    if (fast_end != slow_end || (slow_end != nullptr && fast_bits != slow_bits)) {
        std::fprintf(stderr, "read_coordinate_in(\"%s\") read %ld characters as 0x%08x; the slow reader %ld as 0x%08x\n",
                     text.c_str(), offset(fast_end), static_cast<unsigned>(fast_bits), offset(slow_end),
                     static_cast<unsigned>(slow_bits));
        std::abort();
    }
    // Read straight into the record text, it is the slow formatter's text of the slow value.
    char record[objmap::coordinate_text_capacity];
    char* record_end = record;
    const char* text_end = objmap::read_coordinate_text(begin, begin, end, record, &record_end);
    char slow_record[objmap_fuzz::slow_coordinate_text_capacity];
    char* slow_record_end = slow_end != nullptr ? objmap_fuzz::format_coordinate_slow(slow, slow_record) : slow_record;
    const std::string record_text(record, record_end);
    const std::string slow_record_text(slow_record, slow_record_end);
    if (text_end == slow_end && record_text == slow_record_text) return;
    std::fprintf(stderr, "read_coordinate_text(\"%s\") read %ld characters as \"%s\"; the slow path %ld as \"%s\"\n",
                 text.c_str(), offset(text_end), record_text.c_str(), offset(slow_end), slow_record_text.c_str());
    std::abort();
}

// Bends any bytes into a number: an optional sign, digits with at most one
// point, an optional exponent with an optional sign. A byte that can't stand
// where it is becomes a digit, so mutations of a seed stay numbers.
std::string make_grammatical(const std::uint8_t* data, std::size_t size) {
    enum { start, mantissa, exponent_start, exponent } state = start;
    bool has_point = false;
    bool has_digit = false;
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        const bool digit = c >= '0' && c <= '9';
        const char as_digit = digit ? c : static_cast<char>('0' + data[i] % 10);
        switch (state) {
            case start:
                state = mantissa;
                if (c == '+' || c == '-') {
                    text += c;
                    break;
                }
                [[fallthrough]];
            case mantissa:
                if (c == '.' && !has_point) {
                    has_point = true;
                    text += c;
                } else if ((c == 'e' || c == 'E') && has_digit) {
                    state = exponent_start;
                    text += c;
                } else {
                    has_digit = true;
                    text += as_digit;
                }
                break;
            case exponent_start:
                state = exponent;
                text += c == '+' || c == '-' ? c : as_digit;
                break;
            case exponent:
                text += as_digit;
                break;
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 4) {
        std::uint32_t bits;
        std::memcpy(&bits, data, sizeof bits);
        check_formatter(bits);
    }
    // The reader only ever sees one line of the mesh input file.
    if (size > objmap::line_capacity) size = objmap::line_capacity;
    check_reader(std::string(reinterpret_cast<const char*>(data), size));
    check_reader(make_grammatical(data, size));
    return 0;
}
