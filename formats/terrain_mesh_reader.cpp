/*
 * Reads the terrain mesh file line by line through the caller's buffer and hands out vertex and
 * face records, checking the layout byte for byte and the counts against the records.
 * read_map_record drives it: next_line cuts out a line, its spaces decide which reader takes it,
 * and count lines are absorbed on the way. The map_input holds the running counts and line number,
 * and its first fault or error stops all later reading. To read a file in parts, survey_map_part
 * tallies each part by line shape, advance_map_position adds the tallies up in file order, and
 * open_map_part starts a reader from the resulting position.
 */
#include "formats/terrain_mesh_reader.h"

#include <cstring>
#include <limits>

#include "formats/byte_search.h"
#include "numbers/coordinate_rereading.h"
#include "numbers/number_format.h"
#include "numbers/text_scan.h"

namespace objmap {

namespace {

// The integer part of the largest float has 39 digits.
constexpr std::ptrdiff_t longest_integer_part = 39;

std::string integer_text(std::int64_t value) {
    char text[integer_text_capacity];
    return std::string(text, format_integer(value, text));
}

// Bytes from 0x80 up fail whichever way char is signed: as negative values they fall below the
// space, as positive ones above '~'.
bool is_text_byte(char c) {
    return c >= ' ' && c <= '~';
}

// Sets the fault of the line last read; a byte that is not text is what is
// wrong with it before any shape.
map_record_kind fail_line(map_input* input, const char* begin, const char* end, const std::string& what) {
    // The caller's reason stands only if the whole range is printable. The first byte that isn't
    // replaces it: a tab gives "(0x09)", from digits[0] and digits[9].
    std::string text = what;
    for (const char* p = begin; p < end; ++p) {
        if (is_text_byte(*p)) continue;
        const char digits[] = "0123456789ABCDEF";
        // Through unsigned char, since a negative char would index outside the digits.
        const unsigned byte = static_cast<unsigned char>(*p);
        text = std::string("holds a byte that is not text (0x") + digits[byte >> 4] + digits[byte & 15] + ")";
        break;
    }
    input->fault = "line " + integer_text(input->line) + ": " + text;
    return map_failed;
}

// line_none comes only when the source has ended with no bytes left over. After line_failed the
// reason is in input->error for a failed read, else in input->fault.
enum line_fetch { line_found, line_none, line_failed };

// The next line's text without its CR LF, refilling the buffer as needed.
line_fetch next_line(map_input* input, const char** begin, const char** end) {
    for (;;) {
        const char* start = input->buffer + input->start;
        const std::size_t held = input->end - input->start;
        // The search stops at longest_map_line even when more is held, so whether a line is too
        // long doesn't depend on the buffer's capacity. A line whose LF is byte 256 still passes,
        // with 254 bytes of text.
        const std::size_t searched = held < longest_map_line ? held : longest_map_line;
        const char* line_feed = find_byte(start, searched, '\n');
        if (line_feed != nullptr) {
            ++input->line;
            input->start = static_cast<std::size_t>(line_feed + 1 - input->buffer);
            // The first test keeps line_feed[-1] from reading before the line when the LF is its
            // first byte.
            if (line_feed == start || line_feed[-1] != '\r') {
                fail_line(input, start, line_feed, "ends with a line feed alone, not CR LF");
                return line_failed;
            }
            *begin = start;
            *end = line_feed - 1;
            return line_found;
        }
        if (held >= longest_map_line) {
            ++input->line;
            fail_line(input, start, start + longest_map_line, "is longer than any record");
            return line_failed;
        }
        // Reached only after a read has returned 0 and the search over the remaining bytes found
        // no LF, so whatever is held is an unfinished last line.
        if (input->source_ended) {
            if (held == 0) return line_none;
            ++input->line;
            // Cut between its CR and LF: the CR is not what is wrong.
            const std::size_t shown = start[held - 1] == '\r' ? held - 1 : held;
            fail_line(input, start, start + shown, "ends without CR LF: the file is cut short");
            return line_failed;
        }
        // Moves the unfinished line to the front to make room behind it. This overwrites the bytes
        // that earlier records' text pointers refer to, which is why those last only until the
        // next read. Fewer than 256 bytes are held here and the capacity is at least 256, so the
        // read is never asked for zero bytes and a count of 0 can only mean the end.
        std::memmove(input->buffer, start, held);
        input->start = 0;
        input->end = held;
        const std::ptrdiff_t count =
            input->source.read(input->source.context, input->buffer + held, input->capacity - held, &input->error);
        if (count < 0) return line_failed;
        if (count == 0) input->source_ended = true;
        input->end += static_cast<std::size_t>(count);
    }
}

// A whole number as format_integer writes it: a '-' before a negative one,
// no leading zero. Returns the position past it, or nullptr; *too_large when
// it is beyond 64 bits.
const char* read_map_integer(const char* p, const char* end, std::int64_t* value, bool* too_large) {
    // On nullptr neither *value nor *too_large is set, so a caller must test the returned position
    // first.
    const bool negative = p < end && *p == '-';
    const char* digits = p + (negative ? 1 : 0);
    const char* q = digits;
    // 18 digits can't pass 2^63: the usual index is read in one go.
    const char* unchecked_end = end - digits > 18 ? digits + 18 : end;
    std::uint64_t magnitude = 0;
    while (q < unchecked_end && is_digit(*q)) magnitude = magnitude * 10 + static_cast<unsigned>(*q++ - '0');
    bool overflow = false;
    // The magnitude may reach 2^63 for a negative number but only 2^63 - 1 otherwise. As 2^63 has
    // no positive signed form, the result is negated as -(magnitude - 1) - 1, which relies on the
    // magnitude being at least 1; the refusal of "-0" below ensures that.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    for (; q < end && is_digit(*q); ++q) {
        const unsigned digit = static_cast<unsigned>(*q - '0');
        // Tests before multiplying, so the magnitude itself never wraps. With 922337203685477580
        // read, a next digit 7 fits, while 8 gives (limit - 8) / 10 = 922337203685477579 and
        // overflows, unless the number is negative. After an overflow the digits are still passed
        // over, so that a fault can quote the whole number.
        overflow = overflow || magnitude > (limit - digit) / 10;
        if (!overflow) magnitude = magnitude * 10 + digit;
    }
    const std::ptrdiff_t count = q - digits;
    // Refuses no digits at all, "-", "007" and "-0"; a lone "0" passes.
    if (count == 0 || (*digits == '0' && (count > 1 || negative))) return nullptr;
    *too_large = overflow;
    *value = overflow ? 0
             : negative ? -static_cast<std::int64_t>(magnitude - 1) - 1
                        : static_cast<std::int64_t>(magnitude);
    return q;
}

// One coordinate text at p, as format_coordinate writes it. Returns the
// position past it, or nullptr; *too_large when it is beyond single precision.
const char* read_map_coordinate(const char* p, const char* end, map_vertex* vertex, int i, bool* too_large) {
    const char* text = p;
    if (p < end && *p == '-') ++p;
    // The infinite form is matched whole and has no decimals to check, so it skips the rereading
    // below.
    if (end - p >= 4 && std::memcmp(p, "1.#J", 4) == 0) {
        p += 4;
        vertex->kind[i] = map_value_infinite;
    } else {
        const char* digits = p;
        while (p < end && is_digit(*p)) ++p;
        const std::ptrdiff_t integer_digits = p - digits;
        // "0.50" passes; ".50" and "00.50" don't.
        if (integer_digits == 0 || (*digits == '0' && integer_digits > 1)) return nullptr;
        if (end - p < 3 || p[0] != '.' || !is_digit(p[1]) || !is_digit(p[2])) return nullptr;
        p += 3;
        // More than 39 integer digits is beyond any float, so the text isn't reread. It also
        // bounds the length stored below: a sign, 39 digits and ".dd" make 43, well within a byte.
        // The vertex's text and length stay unset on this return, which the caller turns into a
        // fault.
        if (integer_digits > longest_integer_part) {
            *too_large = true;
            return p;
        }
        const coordinate_rereading rereading = reread_coordinate_text(text, static_cast<std::size_t>(p - text));
        *too_large = rereading == rereads_infinite;
        // A text that rereads to a finite number but not to the same text is still accepted; the
        // kind tells the caller that writing the number again wouldn't give these bytes.
        vertex->kind[i] = rereading == rereads_as_written ? map_value_plain : map_value_not_given;
    }
    vertex->text[i] = text;
    vertex->length[i] = static_cast<std::uint8_t>(p - text);
    return p;
}

const char vertex_shape[] = "is not a vertex record (three coordinates with two decimals, a space between them)";
const char face_shape[] =
    "is not a face record (two spaces, a terrain code, \" 0  3\", and three indices, two spaces before each)";

// Checks the shape first, then the place in the file, then the count, so a malformed line is
// reported as such even where no vertex may stand.
map_record_kind read_vertex(map_input* input, const char* begin, const char* end, map_vertex* vertex) {
    const char* p = begin;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && (p >= end || *p++ != ' ')) return fail_line(input, begin, end, vertex_shape);
        bool too_large = false;
        const char* text = p;
        p = read_map_coordinate(p, end, vertex, i, &too_large);
        if (p == nullptr) return fail_line(input, begin, end, vertex_shape);
        if (too_large) {
            return fail_line(input, begin, end,
                             "the coordinate " + std::string(text, p) + " is beyond single precision");
        }
    }
    if (p != end) return fail_line(input, begin, end, vertex_shape);
    // Vertex records may follow the first face record, but not come between the count line and
    // that record.
    if (input->face_count >= 0 && input->face_records == 0) {
        return fail_line(input, begin, end, "a vertex record between the face count line and the first face record");
    }
    // Counted before the comparison, so the first surplus record is the one reported. Too few
    // records can only be told at the end, in finish_map.
    if (++input->vertex_records > input->vertex_count) {
        return fail_line(input, begin, end,
                         "one vertex record more than the " + integer_text(input->vertex_count) +
                             " that line 1 counts");
    }
    return map_vertex_record;
}

map_record_kind read_face(map_input* input, const char* begin, const char* end, map_face* face) {
    // The caller has already checked that the line starts with two spaces.
    const char* p = begin + 2;
    std::int64_t code = 0;
    bool too_large = false;
    p = read_map_integer(p, end, &code, &too_large);
    // The length test must come before memcmp, which would otherwise read past the line's end.
    if (p == nullptr || end - p < 5 || std::memcmp(p, " 0  3", 5) != 0) {
        return fail_line(input, begin, end, face_shape);
    }
    // The code is read as 64 bits and narrowed only once the whole record has passed, so this
    // range test is what keeps the cast below exact.
    if (too_large || code < std::numeric_limits<terrain_code>::min() ||
        code > std::numeric_limits<terrain_code>::max()) {
        return fail_line(input, begin, end, "the terrain code " + std::string(begin + 2, p) + " is out of range");
    }
    p += 5;
    for (int i = 0; i < 3; ++i) {
        // Three bytes at least: the two spaces and one for the index.
        if (end - p < 3 || p[0] != ' ' || p[1] != ' ') return fail_line(input, begin, end, face_shape);
        const char* text = p + 2;
        p = read_map_integer(text, end, &face->index[i], &too_large);
        if (p == nullptr) return fail_line(input, begin, end, face_shape);
        if (too_large) return fail_line(input, begin, end, "the index " + std::string(text, p) + " is out of range");
        face->index_text[i] = text;
        face->index_length[i] = static_cast<std::uint8_t>(p - text);
    }
    if (p != end) return fail_line(input, begin, end, face_shape);
    if (input->face_count < 0) return fail_line(input, begin, end, "a face record before any face count line");
    if (++input->face_records > input->face_count) {
        return fail_line(input, begin, end,
                         "one face record more than the " + integer_text(input->face_count) + " that line " +
                             integer_text(input->face_count_line) + " counts");
    }
    face->code = static_cast<terrain_code>(code);
    return map_face_record;
}

// A count line; false with the fault set when it is none or out of place.
bool read_count(map_input* input, const char* begin, const char* end) {
    std::int64_t count = 0;
    bool too_large = false;
    const char* p = read_map_integer(begin, end, &count, &too_large);
    // A nullptr from read_map_integer also differs from end, so this one test covers both a text
    // that is no number and bytes left after one.
    if (p != end || count < 0) {
        fail_line(input, begin, end,
                  input->line == 1 ? "is not a vertex count (a whole number)"
                                   : "is not a count line, vertex record or face record");
        return false;
    }
    if (too_large) {
        fail_line(input, begin, end, "the count " + std::string(begin, end) + " is out of range");
        return false;
    }
    if (input->line == 1) {
        input->vertex_count = count;
        return true;
    }
    if (input->face_count >= 0) {
        fail_line(input, begin, end,
                  "a second face count line (the first is line " + integer_text(input->face_count_line) + ")");
        return false;
    }
    input->face_count = count;
    input->face_count_line = input->line;
    return true;
}

// After the last line: every count must match its records.
map_record_kind finish_map(map_input* input) {
    const std::string last_line = "line " + integer_text(input->line) + ": ";
    // The first mismatch found is the one reported. Surplus records need no test here, having
    // failed when read. A file without a face count line passes, but a face count line needs at
    // least one face record after it, even when its count is 0.
    if (input->line == 0) {
        input->fault = "line 1: the file is empty, with no vertex count";
    } else if (input->vertex_records < input->vertex_count) {
        input->fault = last_line + "the file ends after " + integer_text(input->vertex_records) + " of the " +
                       integer_text(input->vertex_count) + " vertex records that line 1 counts";
    } else if (input->face_count >= 0 && input->face_records == 0) {
        input->fault = "line " + integer_text(input->face_count_line) +
                       ": the face count line has no face record after it";
    } else if (input->face_count >= 0 && input->face_records < input->face_count) {
        input->fault = last_line + "the file ends after " + integer_text(input->face_records) + " of the " +
                       integer_text(input->face_count) + " face records that line " +
                       integer_text(input->face_count_line) + " counts";
    } else {
        return map_end;
    }
    return map_failed;
}

}  // namespace

void open_map_input(map_input* input, byte_source source, char* buffer, std::size_t capacity) {
    *input = map_input{};
    input->source = source;
    input->buffer = buffer;
    input->capacity = capacity;
}

void open_map_part(map_input* input, byte_source source, char* buffer, std::size_t capacity,
                   const map_position& position, bool last) {
    open_map_input(input, source, buffer, capacity);
    input->line = position.lines;
    input->vertex_count = position.vertex_count;
    input->face_count = position.face_count;
    input->face_count_line = position.face_count_line;
    input->vertex_records = position.vertex_records;
    input->face_records = position.face_records;
    input->ends_in_part = !last;
}

map_part_survey survey_map_part(const char* text, std::size_t size, bool starts_file) {
    map_part_survey survey;
    const char* last_face = nullptr;
    const char* last_face_end = nullptr;
    for (const char* p = text; p < text + size;) {
        const char* line_feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(text + size - p)));
        const char* end = line_feed != nullptr ? line_feed : text + size;
        // Drops the CR so that the tests below see the same text as next_line gives; a missing CR
        // is left for the real reading to report.
        const char* content_end = end > p && end[-1] == '\r' ? end - 1 : end;
        ++survey.lines;
        // As read_map_record tells them apart.
        const bool first_of_file = starts_file && survey.lines == 1;
        // Only the last face line is remembered, and only it is parsed after the loop; the others
        // are just counted.
        if (!first_of_file && content_end - p >= 2 && p[0] == ' ' && p[1] == ' ') {
            ++survey.face_records;
            last_face = p;
            last_face_end = content_end;
        } else if (!first_of_file && std::memchr(p, ' ', static_cast<std::size_t>(content_end - p)) != nullptr) {
            // Any other line with a space in it counts as a vertex record, whether or not it would
            // read as one.
            ++survey.vertex_records;
        } else if (first_of_file || survey.first_count_line == 0) {
            bool too_large = false;
            std::int64_t count = 0;
            // -1 stands for a count line that doesn't read or is too large. Reading the part
            // itself then fails at that line.
            if (read_map_integer(p, content_end, &count, &too_large) != content_end || too_large) count = -1;
            if (first_of_file) {
                survey.vertex_count = count;
            } else {
                survey.first_count = count;
                survey.first_count_line = survey.lines;
            }
        }
        p = end + 1;
    }
    if (last_face != nullptr) {
        // A record that doesn't read is a fault of this part, met before any later part counts.
        map_input unused;
        map_face face;
        // Gives read_face a count of one with no records yet, so that neither of its count checks
        // can refuse the record.
        unused.face_count = 1;
        if (read_face(&unused, last_face, last_face_end, &face) == map_face_record) {
            survey.has_face = true;
            // The copied index_text pointers lead into the caller's text, so they last only as
            // long as that does.
            survey.last_face = face;
        }
    }
    return survey;
}

map_position advance_map_position(const map_position& before, const map_part_survey& part) {
    map_position after = before;
    after.lines += part.lines;
    after.vertex_records += part.vertex_records;
    after.face_records += part.face_records;
    if (before.lines == 0) after.vertex_count = part.vertex_count;
    if (after.face_count < 0 && part.first_count_line > 0) {
        after.face_count = part.first_count;
        after.face_count_line = before.lines + part.first_count_line;
    }
    return after;
}

map_record_kind read_map_record(map_input* input, map_vertex* vertex, map_face* face) {
    // Makes a failure last: without it, a call after a fault would go on with the next line.
    if (input->error != 0 || !input->fault.empty()) return map_failed;
    for (;;) {
        const char* begin = nullptr;
        const char* end = nullptr;
        const line_fetch fetched = next_line(input, &begin, &end);
        if (fetched == line_failed) return map_failed;
        // The end of a part that others follow proves nothing about the totals, so the counts are
        // compared only where the file ends.
        if (fetched == line_none) return input->ends_in_part ? map_end : finish_map(input);
        if (begin == end) return fail_line(input, begin, end, "is empty");
        if (input->line > 1 && end - begin >= 2 && begin[0] == ' ' && begin[1] == ' ') {
            return read_face(input, begin, end, face);
        }
        if (input->line > 1 && std::memchr(begin, ' ', static_cast<std::size_t>(end - begin)) != nullptr) {
            return read_vertex(input, begin, end, vertex);
        }
        // A count line gives the caller no record, so a good one just sends the loop on to the
        // next line.
        if (!read_count(input, begin, end)) return map_failed;
    }
}

}  // namespace objmap
