#include "preview/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace objmap {

namespace {

constexpr int pixel_bytes = 3;
// zlib's best compression: a picture of large even areas shrinks by more than
// half again over its fastest, and 8 MiB of pixels take it a fraction of a second.
constexpr int compression_level = 9;

void append_big_endian(std::string* out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>((value >> shift) & 0xff));
}

void append_chunk(std::string* out, const char* type, const std::string& data) {
    append_big_endian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out->size();
    out->append(type, 4);
    out->append(data);
    const auto* bytes = reinterpret_cast<const Bytef*>(out->data()) + start;
    append_big_endian(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out->size() - start))));
}

// The predictor of the Paeth filter: of left, up and up-left, the one nearest
// to left + up - up_left.
int paeth(int left, int up, int up_left) {
    const int guess = left + up - up_left;
    const int to_left = std::abs(guess - left);
    const int to_up = std::abs(guess - up);
    const int to_up_left = std::abs(guess - up_left);
    if (to_left <= to_up && to_left <= to_up_left) return left;
    return to_up <= to_up_left ? up : up_left;
}

// Row filtered by filter (0 none, 1 Sub, 2 Up, 3 Average, 4 Paeth) into to.
void filter_row(int filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t size, std::uint8_t* to) {
    for (std::size_t i = 0; i < size; ++i) {
        const int left = i >= pixel_bytes ? row[i - pixel_bytes] : 0;
        const int up = above != nullptr ? above[i] : 0;
        const int up_left = above != nullptr && i >= pixel_bytes ? above[i - pixel_bytes] : 0;
        int predicted = 0;
        if (filter == 1) predicted = left;
        else if (filter == 2) predicted = up;
        else if (filter == 3) predicted = (left + up) / 2;
        else if (filter == 4) predicted = paeth(left, up, up_left);
        to[i] = static_cast<std::uint8_t>(row[i] - predicted);
    }
}

// The usual measure of how well a filtered row compresses: its bytes as
// signed numbers, summed without their signs; the smallest sum wins.
std::uint64_t filtered_cost(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t cost = 0;
    for (std::size_t i = 0; i < size; ++i) cost += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return cost;
}

// Every row after the filter byte of the filter that suits it best.
std::vector<std::uint8_t> filter_rows(int width, int height, const std::uint8_t* pixels) {
    const std::size_t row_size = pixel_bytes * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> filtered((row_size + 1) * static_cast<std::size_t>(height));
    std::vector<std::uint8_t> trial(row_size);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + row_size * static_cast<std::size_t>(y);
        const std::uint8_t* above = y > 0 ? row - row_size : nullptr;
        std::uint8_t* to = filtered.data() + (row_size + 1) * static_cast<std::size_t>(y);
        std::uint64_t best = 0;
        for (int filter = 0; filter < 5; ++filter) {
            filter_row(filter, row, above, row_size, trial.data());
            const std::uint64_t cost = filtered_cost(trial.data(), row_size);
            if (filter > 0 && cost >= best) continue;
            best = cost;
            to[0] = static_cast<std::uint8_t>(filter);
            std::copy(trial.begin(), trial.end(), to + 1);
        }
    }
    return filtered;
}

bool compress_rows(const std::vector<std::uint8_t>& rows, std::string* out) {
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<Bytef> compressed(size);
    if (compress2(compressed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), compression_level) != Z_OK) {
        return false;
    }
    out->assign(reinterpret_cast<const char*>(compressed.data()), size);
    return true;
}

}  // namespace

bool encode_png(int width, int height, const std::uint8_t* pixels, std::string* out) {
    out->clear();
    std::string idat;
    if (!compress_rows(filter_rows(width, height, pixels), &idat)) return false;
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    append_big_endian(&header, static_cast<std::uint32_t>(width));
    append_big_endian(&header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits a channel, red green blue, no interlace
    append_chunk(&png, "IHDR", header);
    append_chunk(&png, "IDAT", idat);
    append_chunk(&png, "IEND", std::string());
    *out = std::move(png);
    return true;
}

}  // namespace objmap
