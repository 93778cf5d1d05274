// The straight ways of the usual lines swept against the exact ones they
// stand for: translate_usual_vertex_line and translate_usual_face_line against
// the line parser and the record writer, and the quick test of a face line's
// corners (each of its ways) against count_face_records.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formats/mesh_line_parser.h"
#include "formats/mesh_line_reader.h"
#include "formats/terrain_mesh_writer.h"
#include "formats/usual_lines.h"
#include "numbers/number_format.h"

namespace {

// A line's text in a buffer with usual_line_reach bytes of filler after it,
// as a line in the input buffer has.
struct padded_line {
    std::vector<char> bytes;
    objmap::mesh_line line;
};

padded_line pad(const std::string& text, char filler) {
    padded_line padded;
    padded.bytes.assign(text.begin(), text.end());
    padded.bytes.resize(text.size() + objmap::usual_line_reach, filler);
    padded.line.text = padded.bytes.data();
    padded.line.length = text.size();
    padded.line.number_end = text.size();
    padded.line.has_line_feed = true;
    return padded;
}

// What an output of records held in memory writes.
struct memory_output {
    std::string written;
    std::vector<char> buffer = std::vector<char>(4096);
    objmap::mesh_output output;
};

bool write_to_string(void* context, const char* data, std::size_t size, int*) {
    static_cast<std::string*>(context)->append(data, size);
    return true;
}

void open_memory_output(memory_output* memory) {
    objmap::byte_sink sink;
    sink.context = &memory->written;
    sink.write = write_to_string;
    objmap::open_mesh_output(&memory->output, sink, memory->buffer.data(), memory->buffer.size());
}

std::string flushed(memory_output* memory) {
    objmap::flush_mesh_output(&memory->output);
    return memory->written;
}

std::string held_texts(const objmap::held_vertex& vertex) {
    std::string texts;
    for (int i = 0; i < 3; ++i) texts += std::string(vertex.text[i], vertex.length[i]) + "|";
    return texts;
}

std::string held_texts(const objmap::held_face& face) {
    std::string texts;
    for (const objmap::index_text& index : face.index) texts += std::string(index.text, index.length) + "|";
    return texts;
}

// One vertex line both ways, with the bytes after it a CR (as in a file) or
// digits or spaces (which must not be taken for the line's). When the
// straight way takes it: the record and held texts that the floats of
// parse_vertex_values give through format_coordinate, and the same as the
// parser's texts; when it doesn't, nothing written or held.
void expect_vertex_line_agrees(const std::string& text, int* taken) {
    for (const char filler : {'\r', '0', ' '}) {
        padded_line padded = pad(text, filler);
        float values[3] = {0, 0, 0};
        const int supplied = objmap::parse_vertex_values(padded.line, values);
        std::string expected_texts;
        std::string expected_record;
        for (int i = 0; i < 3; ++i) {
            char formatted[objmap::coordinate_text_capacity];
            const std::string one(formatted, objmap::format_coordinate(values[i], formatted));
            expected_texts += one + "|";
            expected_record += one + (i < 2 ? " " : "\r\n");
        }
        memory_output exact, straight;
        open_memory_output(&exact);
        open_memory_output(&straight);
        objmap::held_vertex exact_vertex, straight_vertex;
        objmap::parse_vertex_line(padded.line, &exact_vertex);
        objmap::write_vertex_record(&exact.output, exact_vertex);
        const std::string before = held_texts(straight_vertex);
        if (objmap::translate_usual_vertex_line(padded.line, &straight_vertex, &straight.output)) {
            ++*taken;
            ASSERT_EQ(supplied, 3) << text;
            ASSERT_EQ(held_texts(straight_vertex), expected_texts) << text;
            const std::string record = flushed(&straight);
            ASSERT_EQ(record, expected_record) << text;
            ASSERT_EQ(record, flushed(&exact)) << text;
        } else {
            ASSERT_EQ(flushed(&straight), "") << text;
            ASSERT_EQ(held_texts(straight_vertex), before) << text;
        }
    }
}

void expect_face_line_agrees(const std::string& text, objmap::terrain_code code, int* taken) {
  for (const char filler : {'\r', '7'}) {
    padded_line padded = pad(text, filler);
    memory_output exact, straight;
    open_memory_output(&exact);
    open_memory_output(&straight);
    objmap::held_face exact_face, straight_face;
    objmap::face_corners corners = objmap::start_face_corners(padded.line, 1000);
    objmap::read_face_corners(&corners, exact_face.index, 3);
    objmap::write_face_record(&exact.output, code, exact_face);
    const std::string before = held_texts(straight_face);
    objmap::face_record_start start;
    objmap::make_face_record_start(&start, code);
    if (objmap::translate_usual_face_line(padded.line, start, &straight_face, &straight.output)) {
        ++*taken;
        ASSERT_EQ(flushed(&straight), flushed(&exact)) << text;
        ASSERT_EQ(held_texts(straight_face), held_texts(exact_face)) << text;
    } else {
        ASSERT_EQ(flushed(&straight), "") << text;
        ASSERT_EQ(held_texts(straight_face), before) << text;
    }
    // The same lines as numbers, whatever the code: the values the corner reading gives.
    std::int64_t exact_values[3] = {};
    objmap::face_corners value_corners = objmap::start_face_corners(padded.line, 1000);
    objmap::read_face_corners(&value_corners, exact_values, 3);
    std::int64_t values[3] = {-7, -7, -7};
    memory_output any_code;
    open_memory_output(&any_code);
    objmap::held_face any_code_face;
    objmap::face_record_start any_start;
    objmap::make_face_record_start(&any_start, 0);
    const bool usual = objmap::translate_usual_face_line(padded.line, any_start, &any_code_face, &any_code.output);
    ASSERT_EQ(objmap::read_usual_face_line(padded.line, values), usual) << text;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(values[i], usual ? exact_values[i] : -7) << text;
  }
}

std::string random_decimal(std::mt19937_64& random) {
    std::string text;
    if (random() % 3 == 0) text += "-";
    if (random() % 40 == 0) text += "+";
    const int integer_digits = static_cast<int>(random() % 7);
    for (int d = 0; d < integer_digits; ++d) text += static_cast<char>('0' + random() % 10);
    if (random() % 12 != 0) text += ".";
    const int decimals = static_cast<int>(random() % 10);
    for (int d = 0; d < decimals; ++d) text += static_cast<char>('0' + random() % 10);
    if (random() % 30 == 0) text += "e1";
    return text;
}

// Decimals right at, beside and about the halfway points between two
// hundredths, with every integer part of one to four digits and every count
// of decimals: where the straight way's margin decides.
TEST(UsualVertexLineSweep, AboutEveryHalfwayPoint) {
    std::mt19937_64 random(18);
    int taken = 0;
    const char* const nines[] = {"9.99", "99.99", "999.99", "9999.99", "0.99", "0.00", "1.00"};
    for (int i = 0; i < 40000; ++i) {
        std::string x;
        if (random() % 2 == 0) x += "-";
        if (random() % 8 == 0) {
            x += nines[random() % 7];
        } else {
            const int digits = 1 + static_cast<int>(random() % 4);
            x += std::to_string(1 + random() % 9);
            for (int d = 1; d < digits; ++d) x += static_cast<char>('0' + random() % 10);
            if (random() % 10 == 0) x = x.substr(0, x.size() - 1) + "0";
            x += ".";
            x += static_cast<char>('0' + random() % 10);
            x += static_cast<char>('0' + random() % 10);
        }
        const int more = static_cast<int>(random() % 7);
        // Right at the halfway point, a hair from it, anywhere, or where the
        // third decimal alone decides (3 then nines, 6 then zeros: a fifth
        // of a hundredth from the halfway point).
        const int shape = static_cast<int>(random() % 5);
        const bool below = random() % 2 == 0;
        for (int d = 0; d < more; ++d) {
            if (shape == 0) x += d == 0 ? '5' : '0';
            else if (shape == 1) x += d == 0 ? (random() % 2 ? '4' : '5') : (random() % 2 ? '9' : '0');
            else if (shape == 4) x += d == 0 ? (below ? '3' : '6') : (below ? '9' : '0');
            else x += static_cast<char>('0' + random() % 10);
        }
        expect_vertex_line_agrees("v " + x + " " + x + " " + x, &taken);
        expect_vertex_line_agrees("v 1.25 " + x + " -0.001", &taken);
        expect_vertex_line_agrees("v " + x + " 2.5 " + x, &taken);
    }
    EXPECT_GT(taken, 80000);  // the sweep reaches the straight way
}

// Random numbers of every shape, spacing and line end around the usual one:
// the straight way takes only what it can, and then writes the same.
TEST(UsualVertexLineSweep, RandomShapesAndSpacing) {
    std::mt19937_64 random(81);
    const char* const gaps[] = {" ", " ", " ", "  ", "\t", " \r"};
    const std::string ends[] = {"", "", " ", "\r", " 1.5", "x", std::string(1, '\0')};
    int taken = 0;
    for (int i = 0; i < 60000; ++i) {
        std::string line = random() % 20 == 0 ? "v" : "v ";
        const int numbers = static_cast<int>(random() % 5);
        for (int n = 0; n < numbers; ++n) {
            if (n > 0) line += gaps[random() % 6];
            line += random() % 2 ? random_decimal(random) : std::to_string(random() % 2000) + "." +
                                                                std::to_string(100000 + random() % 900000);
        }
        line += ends[random() % 7];
        expect_vertex_line_agrees(line, &taken);
    }
    EXPECT_GT(taken, 300);
}

// Face lines of every literal length, trailing zeros and powers of ten, and
// shapes beside the usual one (leading zeros, signs, tails, a fourth corner,
// other spacing), with codes of one, two and three digits.
TEST(UsualFaceLineSweep, AgreesWithTheCornerReading) {
    std::mt19937_64 random(1818);
    const char* const gaps[] = {" ", " ", " ", " ", "  ", "\t"};
    const char* const ends[] = {"", "", "", " ", "\r", " 4", "/2/3", "x"};
    const objmap::terrain_code codes[] = {0, 7, 15, 10, 99, 100, -1};
    int taken = 0;
    for (int i = 0; i < 60000; ++i) {
        std::string line = "f ";
        for (int c = 0; c < 3; ++c) {
            if (c > 0) line += gaps[random() % 6];
            const int shape = static_cast<int>(random() % 6);
            if (shape == 0) {
                line += "1" + std::string(random() % 8, '0');  // a power of ten
            } else if (shape == 1) {
                line += std::to_string(1 + random() % 9999) + std::string(1 + random() % 3, '0');
            } else if (shape == 2 && random() % 4 == 0) {
                line += random() % 2 ? "0" : random() % 2 ? "-3" : "012";
            } else {
                line += std::to_string(1 + random() % (random() % 2 ? 99 : random() % 8 ? 9999999 : 99999999));
            }
        }
        line += ends[random() % 8];
        expect_face_line_agrees(line, codes[random() % 7], &taken);
    }
    EXPECT_GT(taken, 5000);
}

// The quick test of a face line's corners, sixteen bytes at a time and byte by
// byte, on random face lines: both say the same below 32 bytes, and when
// either says at most three, count_face_records gives one record.
TEST(PlainCornersSweep, BothWaysAgreeAndNeverMiscount) {
    std::mt19937_64 random(33);
    const char pieces[] = {'1', '2', '0', '9', ' ', ' ', '/', '\t', '\r', '-', '+', 'x', '\0', '\v', '.', '\x80'};
    int quick = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string line = "f";
        const int length = static_cast<int>(random() % 40);
        for (int b = 0; b < length; ++b) {
            line += pieces[random() % (random() % 3 == 0 ? 16 : 9)];
        }
        std::vector<char> bytes(line.begin(), line.end());
        bytes.resize(line.size() + 32, random() % 2 ? ' ' : '5');
        const bool sixteen = objmap::has_at_most_three_plain_corners(bytes.data(), line.size());
        const bool bytewise = objmap::has_at_most_three_plain_corners_bytewise(bytes.data(), line.size());
        if (line.size() < 32) {
            ASSERT_EQ(sixteen, bytewise) << line;
        }
#if defined(OBJMAP_AVX2_WAYS)
        if (objmap::runs_avx2()) {
            const bool wide = objmap::has_at_most_three_plain_corners_avx2(bytes.data(), line.size());
            ASSERT_EQ(wide, sixteen) << line;
        }
#endif
        objmap::mesh_line mesh_line;
        mesh_line.text = bytes.data();
        mesh_line.length = line.size();
        mesh_line.number_end = line.size();
        if (sixteen || bytewise) {
            ++quick;
            ASSERT_EQ(objmap::count_face_records(mesh_line), 1) << line;
        }
        bytes[line.size()] = '\n';
        ASSERT_EQ(objmap::count_face_records_before_feed(bytes.data(), bytes.data() + line.size()),
                  objmap::count_face_records(mesh_line))
            << line;

    }
    EXPECT_GT(quick, 20000);
}

// Every byte value in each of the two sixteen-byte halves, among corners and
// gaps: the sixteen-byte test's classes (its range of '/' and the digits,
// its test for tab and CR), and the 32-byte AVX2 test's where the processor
// runs it, take each byte as the byte-by-byte test does.
TEST(PlainCornersSweep, EveryByteIsClassedAsByteByByte) {
    for (int value = 0; value < 256; ++value) {
        for (const std::string& shape : {std::string("f 1 2#"), std::string("f 1 2 #"), std::string("f #"),
                                         std::string("f 12/3 45 6#"), std::string("f 12/3 45 6 7# 8")}) {
            for (const std::size_t at : {std::size_t{0}, std::size_t{12}}) {
                std::string line = shape.substr(0, 1) + std::string(at, ' ') + shape.substr(1);
                line[line.find('#')] = static_cast<char>(value);
                std::vector<char> bytes(line.begin(), line.end());
                bytes.resize(line.size() + 32, '5');
                const bool bytewise = objmap::has_at_most_three_plain_corners_bytewise(bytes.data(), line.size());
                ASSERT_EQ(objmap::has_at_most_three_plain_corners(bytes.data(), line.size()), bytewise)
                    << "byte " << value << " in \"" << shape << "\" at " << at;
#if defined(OBJMAP_AVX2_WAYS)
                if (objmap::runs_avx2()) {
                    ASSERT_EQ(objmap::has_at_most_three_plain_corners_avx2(bytes.data(), line.size()), bytewise)
                        << "byte " << value << " in \"" << shape << "\" at " << at;
                }
#endif
            }
        }
    }
}

}  // namespace
