#include "preview/png_encoder.h"

#include <cstring>
#include <vector>

namespace objmap {

namespace {

// Bits go out from the lowest bit of each byte on, as deflate packs them.
struct bit_writer {
    std::string* out;
    std::uint32_t bits = 0;
    int count = 0;
};

void put_bits(bit_writer* writer, std::uint32_t value, int count) {
    writer->bits |= value << writer->count;
    writer->count += count;
    while (writer->count >= 8) {
        writer->out->push_back(static_cast<char>(writer->bits & 0xff));
        writer->bits >>= 8;
        writer->count -= 8;
    }
}

void flush_bits(bit_writer* writer) {
    if (writer->count > 0) writer->out->push_back(static_cast<char>(writer->bits & 0xff));
    writer->bits = 0;
    writer->count = 0;
}

// A Huffman code goes out from its highest bit on.
void put_code(bit_writer* writer, std::uint32_t code, int length) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1) << (length - 1 - i);
    put_bits(writer, reversed, length);
}

// The fixed literal/length code of symbol (0 to 287).
void put_symbol(bit_writer* writer, int symbol) {
    if (symbol < 144) put_code(writer, 0x30 + symbol, 8);
    else if (symbol < 256) put_code(writer, 0x190 + symbol - 144, 9);
    else if (symbol < 280) put_code(writer, symbol - 256, 7);
    else put_code(writer, 0xc0 + symbol - 280, 8);
}

constexpr int length_base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int length_extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int distance_base[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int distance_extra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void put_match(bit_writer* writer, int length, int distance) {
    int code = 28;
    while (length_base[code] > length) --code;
    put_symbol(writer, 257 + code);
    put_bits(writer, static_cast<std::uint32_t>(length - length_base[code]), length_extra[code]);
    code = 29;
    while (distance_base[code] > distance) --code;
    put_code(writer, static_cast<std::uint32_t>(code), 5);
    put_bits(writer, static_cast<std::uint32_t>(distance - distance_base[code]), distance_extra[code]);
}

constexpr int window_size = 32768;
constexpr int shortest_match = 3;
constexpr int longest_match = 258;
constexpr int hash_bits = 15;

std::uint32_t hash_of_three(const std::uint8_t* p) {
    const std::uint32_t word = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
    return (word * 2654435761u) >> (32 - hash_bits);
}

void append_big_endian(std::string* out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>((value >> shift) & 0xff));
}

void append_chunk(std::string* out, const char* type, const std::string& data) {
    append_big_endian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out->size();
    out->append(type, 4);
    out->append(data);
    append_big_endian(out, crc32_of(reinterpret_cast<const std::uint8_t*>(out->data()) + start, out->size() - start));
}

}  // namespace

std::uint32_t crc32_of(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    static const std::vector<std::uint32_t> table = [] {
        std::vector<std::uint32_t> entries(256);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t adler32_of(const std::uint8_t* data, std::size_t size) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    while (size > 0) {
        // 5552 bytes at most before the sums could pass 2^32.
        const std::size_t run = size < 5552 ? size : 5552;
        for (std::size_t i = 0; i < run; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        data += run;
        size -= run;
    }
    return b << 16 | a;
}

std::string compress_zlib(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.push_back(0x78);  // deflate, a 32 KiB window
    out.push_back(0x01);  // no dictionary, the fastest level; 0x7801 is a multiple of 31
    bit_writer writer{&out};
    put_bits(&writer, 1, 1);  // the last block
    put_bits(&writer, 1, 2);  // of the fixed codes
    std::vector<std::int64_t> last_at(std::size_t{1} << hash_bits, -1);
    std::size_t p = 0;
    while (p < size) {
        int length = 0;
        std::size_t distance = 0;
        if (size - p >= static_cast<std::size_t>(shortest_match)) {
            const std::uint32_t hash = hash_of_three(data + p);
            const std::int64_t candidate = last_at[hash];
            last_at[hash] = static_cast<std::int64_t>(p);
            if (candidate >= 0 && p - static_cast<std::size_t>(candidate) <= window_size) {
                const std::size_t from = static_cast<std::size_t>(candidate);
                const std::size_t most = size - p < longest_match ? size - p : longest_match;
                std::size_t run = 0;
                while (run < most && data[from + run] == data[p + run]) ++run;
                if (run >= static_cast<std::size_t>(shortest_match)) {
                    length = static_cast<int>(run);
                    distance = p - from;
                }
            }
        }
        if (length == 0) {
            put_symbol(&writer, data[p]);
            ++p;
            continue;
        }
        put_match(&writer, length, static_cast<int>(distance));
        // The bytes inside the match are hashed too, so later matches can start there.
        for (std::size_t i = 1; i < static_cast<std::size_t>(length) && p + i + shortest_match <= size; ++i) {
            last_at[hash_of_three(data + p + i)] = static_cast<std::int64_t>(p + i);
        }
        p += static_cast<std::size_t>(length);
    }
    put_symbol(&writer, 256);  // the end of the block
    flush_bits(&writer);
    append_big_endian(&out, adler32_of(data, size));
    return out;
}

std::string encode_png(int width, int height, const std::uint8_t* pixels) {
    const std::size_t row_size = 3 * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> filtered((row_size + 1) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* from = pixels + row_size * static_cast<std::size_t>(row);
        std::uint8_t* to = filtered.data() + (row_size + 1) * static_cast<std::size_t>(row);
        to[0] = 1;  // Sub: each byte less the one of the pixel to its left
        for (std::size_t i = 0; i < row_size; ++i) {
            to[1 + i] = static_cast<std::uint8_t>(from[i] - (i >= 3 ? from[i - 3] : 0));
        }
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    append_big_endian(&header, static_cast<std::uint32_t>(width));
    append_big_endian(&header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits a channel, red green blue, no interlace
    append_chunk(&png, "IHDR", header);
    append_chunk(&png, "IDAT", compress_zlib(filtered.data(), filtered.size()));
    append_chunk(&png, "IEND", std::string());
    return png;
}

}  // namespace objmap
