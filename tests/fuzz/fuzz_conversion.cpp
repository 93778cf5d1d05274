// Runs the whole conversion of an in-memory map.obj into an in-memory map.txt
// and console text, and checks what the file and the console must hold
// whatever the input: status 0, counts that match the records, CR LF line
// ends, every record in its exact format, and output bounded by the input;
// and that short reads, small buffers and the conversion in parts of the
// input's picking give the same result; and that objmap-reverse turns map.txt
// back into a mesh that converts into the same map.txt.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "converter/run_outcome.h"
#include "formats/obj_mesh_writer.h"
#include "formats/terrain_mesh_reader.h"
#include "reverse/map_reversal.h"
#include "reverse/reversal_in_parts.h"
#include "tests/memory_streams.h"

namespace {

void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "conversion check failed: %s: \"%s\"\n", what, detail.c_str());
    std::abort();
}

void check(bool holds, const char* what, const std::string& detail = std::string()) {
    if (!holds) fail(what, detail);
}

// ---- Record shapes -----------------------------------------------------------

// Reads a decimal integer as the writer writes one: '-' only when negative,
// no leading zeros, within 64 bits. Returns the position past it, or nullptr.
const char* match_integer(const char* p, const char* end, bool allow_negative, std::int64_t* value) {
    const bool negative = p < end && *p == '-';
    if (negative) {
        if (!allow_negative) return nullptr;
        ++p;
    }
    const char* digits = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    const std::size_t count = static_cast<std::size_t>(p - digits);
    if (count == 0 || count > 19 || (digits[0] == '0' && (count > 1 || negative))) return nullptr;
    const std::string text(digits, count);
    if (count == 19 && text > (negative ? "9223372036854775808" : "9223372036854775807")) return nullptr;
    const std::uint64_t magnitude = std::strtoull(text.c_str(), nullptr, 10);
    *value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return p;
}

// Reads a coordinate as "%.2f" writes one, or "1.#J" for infinity: at most 39
// integer digits (the largest float has 39), and no significant digit past
// the 17th but zeros. Returns the position past it, or nullptr.
const char* match_coordinate(const char* p, const char* end) {
    if (p < end && *p == '-') ++p;
    if (end - p >= 4 && std::memcmp(p, "1.#J", 4) == 0) return p + 4;
    const char* digits = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    const std::size_t integer_digits = static_cast<std::size_t>(p - digits);
    if (integer_digits == 0 || integer_digits > 39 || (digits[0] == '0' && integer_digits > 1)) return nullptr;
    if (end - p < 3 || p[0] != '.' || p[1] < '0' || p[1] > '9' || p[2] < '0' || p[2] > '9') return nullptr;
    int significant = 0;
    for (const char* q = digits; q < p + 3; ++q) {
        if (*q == '.') continue;
        if (significant > 0 || *q != '0') ++significant;
        if (significant > 17 && *q != '0') return nullptr;
    }
    return p + 3;
}

const char* match_text(const char* p, const char* end, const char* text) {
    const std::size_t length = std::strlen(text);
    if (static_cast<std::size_t>(end - p) < length || std::memcmp(p, text, length) != 0) return nullptr;
    return p + length;
}

bool is_count_line(const char* p, const char* end, std::int64_t* count) {
    p = match_integer(p, end, false, count);
    return p == end;
}

bool is_vertex_record(const char* p, const char* end) {
    for (int i = 0; i < 3 && p != nullptr; ++i) {
        if (i > 0) p = match_text(p, end, " ");
        if (p != nullptr) p = match_coordinate(p, end);
    }
    return p == end;
}

bool is_terrain_code(std::int64_t code) {
    for (std::int64_t known : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 15}) {
        if (code == known) return true;
    }
    return false;
}

bool is_face_record(const char* p, const char* end) {
    std::int64_t value = 0;
    p = match_text(p, end, "  ");
    if (p != nullptr) p = match_integer(p, end, false, &value);
    if (p == nullptr || !is_terrain_code(value)) return false;
    p = match_text(p, end, " 0  3");
    for (int i = 0; i < 3 && p != nullptr; ++i) {
        p = match_text(p, end, "  ");
        if (p != nullptr) p = match_integer(p, end, true, &value);
    }
    return p == end;
}

// ---- Whole-output checks -------------------------------------------------------

struct record_counts {
    std::int64_t vertex_records = 0;
    std::int64_t face_records = 0;
};

// The longest records: three coordinates of a sign, 39 digits and ".00"; a
// face record of a two-digit code and three 20-character indices; each with CR LF.
constexpr std::size_t longest_vertex_record = 3 * 43 + 2 + 2;
constexpr std::size_t longest_face_record = 2 + 2 + 5 + 3 * (2 + 20) + 2;
constexpr std::size_t longest_count_line = 19 + 2;

// A vertex line takes at least two input bytes ("v" and its LF) but for a
// last one without LF; a face line of n corners takes at least 2n bytes for
// its n-2 records, or one byte ("f") for its one. So no input byte yields more
// than half the longest vertex record, and a last line adds one record more.
std::size_t largest_map_text(std::size_t input_size) {
    return input_size * (longest_vertex_record / 2 + 1) + longest_vertex_record + longest_face_record +
           2 * longest_count_line;
}

record_counts check_map_text(const std::string& text, std::size_t input_size) {
    check(text.size() <= largest_map_text(input_size), "map.txt larger than the input allows",
          std::to_string(text.size()));
    check(text.size() >= 3 && text.compare(text.size() - 2, 2, "\r\n") == 0, "map.txt does not end in CR LF", text);
    record_counts counts;
    std::int64_t vertex_count = -1;
    std::int64_t face_count = -1;
    bool face_count_just_written = false;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* line = begin; line < end;) {
        const char* feed = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        check(feed != nullptr && feed > line && feed[-1] == '\r', "a map.txt line not ended by CR LF",
              std::string(line, feed != nullptr ? feed : end));
        const char* line_end = feed - 1;
        const std::string shown(line, line_end);
        check(std::memchr(line, '\r', static_cast<std::size_t>(line_end - line)) == nullptr, "a CR inside a line",
              shown);
        std::int64_t count = 0;
        if (line == begin) {
            check(is_count_line(line, line_end, &vertex_count), "map.txt does not start with a count line", shown);
        } else if (is_count_line(line, line_end, &count)) {
            check(face_count < 0, "a second face count line", shown);
            check(counts.face_records == 0, "a face count line after face records", shown);
            face_count = count;
            face_count_just_written = true;
        } else if (is_vertex_record(line, line_end)) {
            check(!face_count_just_written, "the face count line is not followed by a face record", shown);
            ++counts.vertex_records;
        } else if (is_face_record(line, line_end)) {
            check(face_count >= 0, "a face record ahead of the face count line", shown);
            face_count_just_written = false;
            ++counts.face_records;
        } else {
            fail("a map.txt line of no record's format", shown);
        }
        line = feed + 1;
    }
    check(!face_count_just_written, "the face count line is the last line", std::string());
    check(vertex_count == counts.vertex_records, "vertex count line differs from the vertex records",
          std::to_string(vertex_count) + " against " + std::to_string(counts.vertex_records));
    if (counts.face_records > 0) {
        check(face_count == counts.face_records, "face count line differs from the face records",
              std::to_string(face_count) + " against " + std::to_string(counts.face_records));
    }
    return counts;
}

void check_console(const objmap_test::conversion_outcome& console, const record_counts& counts, std::size_t input_size) {
    check(console.error.empty(), "a report on standard error", console.error);
    const std::string report = "processing " + std::to_string(counts.vertex_records) + " vertices and " +
                               std::to_string(counts.face_records) + " faces\n";
    check(console.output.compare(0, report.size(), report) == 0, "counts report differs from map.txt",
          console.output.substr(0, report.size()));
    // The rest are unknown-material lines: each at most its prefix, a line's
    // visible text (up to its first zero byte) and a line feed.
    const std::string materials = console.output.substr(report.size());
    const std::string prefix = "material unknown: ";
    check(materials.empty() || materials.compare(0, prefix.size(), prefix) == 0,
          "standard output holds more than counts and unknown materials", materials);
    check(materials.find('\0') == std::string::npos, "an unknown-material line shows a zero byte", materials);
    check(materials.size() <= input_size * (prefix.size() + 2), "unknown-material lines larger than the input allows",
          std::to_string(materials.size()));
}

// Every way of reading the input must give the same result.
const std::vector<std::size_t> short_reads = {1, 2, 3, 5, 7, 1021, 1, 4096, 13, 1024};

objmap_test::conversion_outcome convert_plainly(const std::string& text) {
    objmap_test::memory_file file;
    file.bytes = text;
    objmap_test::memory_sink sink;
    return objmap_test::convert_in_memory(&file, &sink, std::size_t{1} << 16, std::size_t{1} << 16);
}

bool same_result(const objmap_test::conversion_outcome& a, const objmap_test::conversion_outcome& b) {
    return a.status == b.status && a.map_txt == b.map_txt && a.output == b.output && a.error == b.error;
}

// The conversion in parts of a size and on a number of threads that the input
// picks, through the smallest buffers.
objmap_test::conversion_outcome convert_in_parts(const std::string& text) {
    std::uint64_t pick = 1469598103934665603u;  // FNV-1a of the input
    for (char c : text) pick = (pick ^ static_cast<unsigned char>(c)) * 1099511628211u;
    objmap::part_plan plan;
    plan.part_size = 1 + pick % (text.size() + 1);
    plan.thread_count = 1 + static_cast<int>((pick >> 32) % 3);
    plan.input_capacity = objmap::minimum_input_capacity;
    plan.output_capacity = objmap::longest_record;
    plan.console_capacity = 1 + (pick >> 40) % 256;
    objmap_test::memory_file file;
    file.bytes = text;
    objmap_test::memory_sink sink;
    return objmap_test::convert_in_parts_in_memory(&file, &sink, plan);
}

}  // namespace

// objmap-reverse's mesh of bytes read as map.txt, through its smallest buffers.
objmap::map_reversal reverse_plainly(const std::string& bytes, std::string* obj) {
    objmap_test::memory_file file;
    file.bytes = bytes;
    file.read_lengths = short_reads;
    objmap_test::memory_sink sink;
    std::vector<char> input(objmap::minimum_map_input_capacity);
    std::vector<char> output(objmap::longest_obj_line);
    const objmap::reversal_buffers buffers{input.data(), input.size(), output.data(), output.size()};
    objmap::map_reversal reversal;
    objmap::reverse_map(objmap_test::memory_source(&file), objmap_test::memory_byte_sink(&sink), "m.mtl", buffers,
                        &reversal);
    *obj = sink.bytes;
    // In parts of the input's picking on three threads: the same mesh and failure.
    objmap_test::memory_file again;
    again.bytes = bytes;
    objmap_test::memory_sink parts_sink;
    objmap::reversal_plan plan;
    plan.thread_count = 3;
    plan.part_size = 1 + (bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 64);
    objmap::map_reversal parts;
    objmap::reverse_map_in_parts(objmap_test::memory_source(&again), bytes.size(),
                                 objmap_test::memory_byte_sink(&parts_sink), "m.mtl", plan, &parts);
    check(parts.status == reversal.status && parts.fault == reversal.fault, "objmap-reverse in parts fails otherwise",
          parts.fault);
    check(reversal.status != objmap::status_success || parts_sink.bytes == sink.bytes,
          "objmap-reverse in parts writes another mesh");
    return reversal;
}

// A map.txt the conversion wrote: every record comes back, and the mesh
// converts into the same map.txt.
void check_reversal(const std::string& map_txt) {
    std::string obj;
    const objmap::map_reversal reversal = reverse_plainly(map_txt, &obj);
    check(reversal.status == objmap::status_success, "objmap-reverse refuses map.txt", reversal.fault);
    check(reversal.not_given.count == 0, "a vertex text of map.txt doesn't read back as itself");
    check(convert_plainly(obj).map_txt == map_txt, "objmap-reverse's mesh converts into another map.txt",
          obj.substr(0, 200));
}

// Any bytes as map.txt: refused with a line named, or, when every code has a
// keyword and every text reads back, a mesh that converts into those bytes.
void check_reversal_of_any(const std::string& bytes) {
    std::string obj;
    const objmap::map_reversal reversal = reverse_plainly(bytes, &obj);
    if (reversal.status != objmap::status_success) {
        check(reversal.fault.compare(0, 5, "line ") == 0, "a refusal names no line", reversal.fault);
        return;
    }
    for (const objmap::code_use& use : reversal.codes) {
        if (objmap::name_code_material(use.code).compare(0, 5, "code_") == 0) return;
    }
    if (reversal.not_given.count > 0) return;
    check(convert_plainly(obj).map_txt == bytes, "a map.txt objmap-reverse accepts doesn't come back", bytes);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const objmap_test::conversion_outcome result = convert_plainly(text);
    check(result.status == objmap::status_success, "status not 0", std::to_string(result.status));
    const record_counts counts = check_map_text(result.map_txt, size);
    check_console(result, counts, size);
    check_reversal(result.map_txt);
    check_reversal_of_any(text);

    objmap_test::memory_file file;
    file.bytes = text;
    file.read_lengths = short_reads;
    objmap_test::memory_sink sink;
    const objmap_test::conversion_outcome tight = objmap_test::convert_in_memory(&file, &sink);
    check(same_result(tight, result), "short reads and small buffers change the result", tight.output);
    const objmap_test::conversion_outcome parts = convert_in_parts(text);
    check(same_result(parts, result), "the conversion in parts differs", parts.map_txt + parts.output);

    // CR LF reads as LF, before the cut of long lines too.
    if (text.find('\r') == std::string::npos) {
        std::string crlf_text;
        for (char c : text) {
            if (c == '\n') crlf_text += '\r';
            crlf_text += c;
        }
        const objmap_test::conversion_outcome crlf = convert_plainly(crlf_text);
        check(same_result(crlf, result), "CR LF line ends change the result", crlf.output);
    }
    // A last line is the same line with or without its line feed.
    if (size == 0 || text.back() != '\n') {
        const objmap_test::conversion_outcome fed = convert_plainly(text + '\n');
        check(fed.status == result.status && fed.map_txt == result.map_txt,
              "a line feed after the last line changes map.txt", fed.map_txt);
    }
    return 0;
}
