// Reading map.obj as lines: line ends, the 0x1A end, the byte order mark,
// zero bytes and lines longer than a line can hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/mesh_line_reader.h"
#include "tests/memory_streams.h"

namespace {

// A copy of a mesh_line that owns its text, so it can be kept after the input buffer is gone.
struct read_line {
    std::string text;
    bool has_line_feed;
    // Offset in text where readable numbers end. It is below the length when a cut split the last
    // token.
    std::size_t number_end;
    bool operator==(const read_line& other) const {
        return text == other.text && has_line_feed == other.has_line_feed && number_end == other.number_end;
    }
};

// GoogleTest prints mismatched lines with this. Text is shortened to 40 characters because some
// cases hold 1023; the full length is still shown.
std::ostream& operator<<(std::ostream& out, const read_line& line) {
    return out << '"' << line.text.substr(0, 40) << (line.text.size() > 40 ? "...\"" : "\"") << " length "
               << line.text.size() << (line.has_line_feed ? " LF" : " no LF") << " numbers to " << line.number_end;
}

// The expected result for a line that wasn't cut: numbers may be read up to its end.
read_line whole(const std::string& text, bool has_line_feed = true) {
    return {text, has_line_feed, text.size()};
}

// Reads every line of bytes twice, with a rewind between, through a buffer of
// the given size fed in reads of at most read_length bytes (0: as many as asked).
std::vector<read_line> read_all_lines(const std::string& bytes, std::size_t capacity, std::size_t read_length) {
    objmap_test::memory_file file;
    file.bytes = bytes;
    // A single entry makes every read use the same limit.
    file.read_lengths = {read_length};
    // The buffer has exactly the capacity asked for, and it must outlive input, which reads
    // through it.
    std::vector<char> buffer(capacity);
    objmap::mesh_input input;
    objmap::open_mesh_input(&input, objmap_test::memory_source(&file), buffer.data(), buffer.size());
    std::vector<read_line> lines;
    objmap::mesh_line line;
    while (objmap::read_mesh_line(&input, &line)) {
        lines.push_back({std::string(line.text, line.length), line.has_line_feed, line.number_end});
    }
    // read_mesh_line returns false both at the end and on a failed read, so the error field has to
    // tell them apart.
    EXPECT_EQ(input.error, 0);
    EXPECT_TRUE(objmap::rewind_mesh_input(&input));
    std::vector<read_line> again;
    while (objmap::read_mesh_line(&input, &line)) {
        again.push_back({std::string(line.text, line.length), line.has_line_feed, line.number_end});
    }
    // The second pass must treat the byte order mark, the 0x1A end and the cuts just as the first
    // did.
    EXPECT_EQ(lines, again) << "a second pass reads other lines";
    return lines;
}

struct line_case {
    const char* name;
    std::string bytes;
    std::vector<read_line> lines;
};

// A vertex line of length characters ending in the number 12.
std::string line_of(std::size_t length) {
    // One v, length - 3 spaces and two digits add up to length. It must be at least 3, or the
    // unsigned subtraction wraps around.
    return "v" + std::string(length - 3, ' ') + "12";
}

std::vector<line_case> line_cases() {
    const std::string long_comment = "#" + std::string(1999, 'x');
    // The 1023 characters a cut line keeps. They hold no white space, so the split token starts at
    // 0 and number_end is 0.
    const std::string kept_comment = long_comment.substr(0, 1023);
    // 345678 starts at offset 2 + 1015 + 4 = 1021, and the cut at 1023 keeps only "34". Numbers
    // therefore end at 1021, so that 34 isn't taken for a coordinate.
    const std::string digits_across_cut = "v " + std::string(1015, ' ') + "1 2 345678";  // cut inside 345678
    // The first character dropped is a space, so no token is split and number_end stays at 1023.
    const std::string space_at_cut = "f" + std::string(1022, ' ') + " 9";               // the 1024th is a space
    return {
        {"empty", "", {}},
        {"LF ends", "v 1\nf 2\n", {whole("v 1"), whole("f 2")}},
        {"CR LF reads as LF", "v 1\r\nf 2\r\n", {whole("v 1"), whole("f 2")}},
        {"a CR elsewhere stays", "a\rb\r\r\nc\r", {whole("a\rb\r"), whole("c\r", false)}},
        {"last line without LF", "v 1\nf 2", {whole("v 1"), whole("f 2", false)}},
        {"blank lines", "\n\r\n\n", {whole(""), whole(""), whole("")}},
        {"0x1A ends the input", "v 1\nv 2\x1A\nv 3\n", {whole("v 1"), whole("v 2", false)}},
        {"0x1A first", "\x1Av 1\n", {}},
        {"byte order mark passed over", "\xEF\xBB\xBFv 1\n", {whole("v 1")}},
        {"byte order mark only at the start", "v 1\n\xEF\xBB\xBFv 2\n", {whole("v 1"), whole("\xEF\xBB\xBFv 2")}},
        {"zero bytes stay in the line", std::string("v 1\0 2\n", 7), {whole(std::string("v 1\0 2", 6))}},
        // A line holds 1023 characters counting its line feed; CR LF counts as one.
        {"1022 and LF fit", line_of(1022) + "\nv 1\n", {whole(line_of(1022)), whole("v 1")}},
        {"1022 and CR LF fit", line_of(1022) + "\r\nv 1\n", {whole(line_of(1022)), whole("v 1")}},
        {"1023 and LF are cut at the LF",
         line_of(1023) + "\nv 1\n",
         {{line_of(1023), false, 1023}, whole("v 1")}},
        {"1023 and CR LF are cut at the LF",
         line_of(1023) + "\r\nv 1\n",
         {{line_of(1023), false, 1023}, whole("v 1")}},
        {"1024 and LF are cut in the last number",
         line_of(1024) + "\nv 1\n",
         {{line_of(1024).substr(0, 1023), false, 1022}, whole("v 1")}},
        {"1024 and CR LF are cut in the last number",
         line_of(1024) + "\r\nv 1\n",
         {{line_of(1024).substr(0, 1023), false, 1022}, whole("v 1")}},
        {"1023 without LF at the end fit", line_of(1023), {whole(line_of(1023), false)}},
        {"1023 characters and a lone CR are cut",
         std::string(1023, 'a') + "\rb\nv 1\n",
         {{std::string(1023, 'a'), false, 1023}, whole("v 1")}},
        {"the rest of a long line is passed over",
         long_comment + "\nv 1\n",
         {{kept_comment, false, 0}, whole("v 1")}},
        {"a long last line without LF", long_comment, {{kept_comment, false, 0}}},
        {"1024 characters without LF at the end",
         std::string(1024, 'a'),
         {{std::string(1023, 'a'), false, 0}}},
        {"numbers end before a token split by the cut",
         digits_across_cut + "\n",
         {{digits_across_cut.substr(0, 1023), false, 1021}}},
        {"a cut at white space splits nothing",
         space_at_cut + "\n",
         {{space_at_cut.substr(0, 1023), false, 1023}}},
        {"a 0x1A in the passed-over rest ends the input",
         long_comment + "\x1A\nv 1\n",
         {{kept_comment, false, 0}}},
    };
}

TEST(ReadMeshLine, ReadsTheTableOfInputs) {
    for (const line_case& entry : line_cases()) {
        SCOPED_TRACE(entry.name);
        // 65536 bytes hold the whole of each input, so no line is split by a refill here.
        EXPECT_EQ(read_all_lines(entry.bytes, 1 << 16, 0), entry.lines);
        // The smallest buffer fed a byte at a time: every line crosses refills.
        EXPECT_EQ(read_all_lines(entry.bytes, objmap::minimum_input_capacity, 1), entry.lines);
        // Reads of at most 1000 bytes put the limit of 1023 characters beyond the first read, so a
        // long line is cut after a refill.
        EXPECT_EQ(read_all_lines(entry.bytes, objmap::minimum_input_capacity, 1000), entry.lines);
    }
}

TEST(ReadMeshLine, ManyLinesAcrossRefillsComeOutWhole) {
    std::string bytes;
    std::vector<read_line> expected;
    for (int i = 0; i < 5000; ++i) {
        // Zero to 36 trailing spaces vary the line lengths, so refills fall at different places in
        // a line. The spaces must be kept.
        const std::string text = "v " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), ' ');
        // Odd lines end in CR LF, and the CR must not show in the expected text, even when a
        // refill parts it from its LF.
        bytes += text + (i % 2 ? "\r\n" : "\n");
        expected.push_back(whole(text));
    }
    EXPECT_EQ(read_all_lines(bytes, objmap::minimum_input_capacity, 777), expected);
}

TEST(ReadMeshLine, AReadErrorEndsTheLinesAndIsKept) {
    objmap_test::memory_file file;
    file.bytes = "v 1\nv 2\nv 3\n";
    file.read_lengths = {4};
    // Each line takes 4 bytes, so reads at 0 and 4 deliver two whole lines and the next one, at 8,
    // fails before any of the third arrives.
    file.read_error_at = 8;
    std::vector<char> buffer(objmap::minimum_input_capacity);
    objmap::mesh_input input;
    objmap::open_mesh_input(&input, objmap_test::memory_source(&file), buffer.data(), buffer.size());
    objmap::mesh_line line;
    int lines = 0;
    while (objmap::read_mesh_line(&input, &line)) ++lines;
    EXPECT_EQ(lines, 2);
    // Without the kept error, a failed read would look like a file of two lines.
    EXPECT_NE(input.error, 0);
}

TEST(VisibleLength, EndsAtTheFirstZeroByte) {
    // The explicit length 10 keeps the zero byte at offset 8 and the b after it.
    const std::string text("usemtl a\0b", 10);
    objmap::mesh_line line;
    line.text = text.data();
    line.length = text.size();
    EXPECT_EQ(objmap::visible_length(line), 8u);
    // Now the zero byte lies just outside the line, so the whole length is visible.
    line.length = 8;
    EXPECT_EQ(objmap::visible_length(line), 8u);
}

}  // namespace
