#include "preview/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>
#include <vector>

#include "converter/parallel/part_jobs.h"

namespace objmap {

namespace {

constexpr int pixel_bytes = 3;
// zlib's default level, and its best where that shrinks a block more than
// eight times: on even areas the best level gains a quarter and costs
// little, on shaded relief it gains a few hundredths at four times the time.
constexpr int default_level = 6;
constexpr int best_level = 9;
constexpr std::size_t best_level_shrink = 8;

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

// The usual measure of how well a filtered byte compresses: the byte as a
// signed number, without its sign.
inline unsigned byte_cost(int filtered) {
    const unsigned byte = static_cast<std::uint8_t>(filtered);
    return byte < 128 ? byte : 256 - byte;
}

// Rows [first, end) each after the filter byte of the filter that suits it
// best: the one whose filtered bytes sum the least (the first of equal ones),
// all five summed in one pass over the row, and only the chosen one written.
void filter_rows(int width, const std::uint8_t* pixels, int first, int end, std::uint8_t* filtered) {
    const std::size_t row_size = pixel_bytes * static_cast<std::size_t>(width);
    const std::vector<std::uint8_t> none(row_size, 0);  // the row above the first
    for (int y = first; y < end; ++y) {
        const std::uint8_t* row = pixels + row_size * static_cast<std::size_t>(y);
        const std::uint8_t* above = y > 0 ? row - row_size : none.data();
        std::uint64_t cost[5] = {};
        for (std::size_t i = 0; i < row_size; ++i) {
            const int left = i >= pixel_bytes ? row[i - pixel_bytes] : 0;
            const int up = above[i];
            const int up_left = i >= pixel_bytes ? above[i - pixel_bytes] : 0;
            const int value = row[i];
            cost[0] += byte_cost(value);
            cost[1] += byte_cost(value - left);
            cost[2] += byte_cost(value - up);
            cost[3] += byte_cost(value - (left + up) / 2);
            cost[4] += byte_cost(value - paeth(left, up, up_left));
        }
        int best = 0;
        for (int filter = 1; filter < 5; ++filter) {
            if (cost[filter] < cost[best]) best = filter;
        }
        std::uint8_t* to = filtered + (row_size + 1) * static_cast<std::size_t>(y);
        to[0] = static_cast<std::uint8_t>(best);
        filter_row(best, row, y > 0 ? above : nullptr, row_size, to + 1);
    }
}

// The filtered rows are compressed in blocks of this many bytes, and
// filtered in bands of this many rows.
constexpr std::size_t block_size = std::size_t{1} << 17;
constexpr int band_rows = 64;
constexpr std::size_t window_size = std::size_t{1} << 15;
// Blocks that come to less than this each on average are compressed again
// as one stream: the few bytes each block's start and end cost would weigh.
constexpr std::size_t whole_stream_below = 256;

struct compression_run {
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;
    std::vector<std::uint8_t> rows;  // the filtered rows
    std::vector<std::string> blocks;
    std::atomic<bool> failed{false};
};

// The rows' bytes [start, start + size) as raw deflate, primed with the
// window before them; all but the last range end on a byte, so the ranges
// follow one another.
bool compress_range(const std::vector<std::uint8_t>& rows, std::size_t start, std::size_t size, int level,
                    std::string* out) {
    const bool last = start + size == rows.size();
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    bool done = true;
    if (start > 0) {
        const std::size_t primed = std::min(window_size, start);
        done = deflateSetDictionary(&stream, rows.data() + start - primed, static_cast<uInt>(primed)) == Z_OK;
    }
    std::vector<Bytef> buffer(deflateBound(&stream, static_cast<uLong>(size)) + 16);
    stream.next_in = const_cast<Bytef*>(rows.data() + start);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    if (done) {
        const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        done = last ? status == Z_STREAM_END : status == Z_OK && stream.avail_in == 0;
    }
    if (done) out->assign(reinterpret_cast<const char*>(buffer.data()), stream.total_out);
    deflateEnd(&stream);
    return done;
}

// Block index of the rows, as compress_range gives it.
bool compress_block_at(const std::vector<std::uint8_t>& rows, std::size_t index, int level, std::string* out) {
    const std::size_t start = index * block_size;
    return compress_range(rows, start, std::min(block_size, rows.size() - start), level, out);
}

bool compress_block(const std::vector<std::uint8_t>& rows, std::size_t index, std::string* out) {
    if (!compress_block_at(rows, index, default_level, out)) return false;
    const std::size_t size = std::min(block_size, rows.size() - index * block_size);
    return out->size() * best_level_shrink >= size || compress_block_at(rows, index, best_level, out);
}

bool filter_band(void* context, std::size_t band, char*, std::size_t) {
    auto* run = static_cast<compression_run*>(context);
    const std::size_t first = band * band_rows;
    const int end = static_cast<int>(std::min<std::size_t>(first + band_rows, static_cast<std::size_t>(run->height)));
    filter_rows(run->width, run->pixels, static_cast<int>(first), end, run->rows.data());
    return true;
}

bool compress_one_block(void* context, std::size_t index, char*, std::size_t) {
    auto* run = static_cast<compression_run*>(context);
    if (!compress_block(run->rows, index, &run->blocks[index])) run->failed = true;
    return true;
}

// The zlib stream of the pixels' filtered rows: its header, the blocks, the
// Adler-32 of the rows.
bool compress_rows(int width, int height, const std::uint8_t* pixels, int thread_count, std::string* out) {
    compression_run run;
    run.width = width;
    run.height = height;
    run.pixels = pixels;
    run.rows.resize((pixel_bytes * static_cast<std::size_t>(width) + 1) * static_cast<std::size_t>(height));
    const std::vector<std::uint8_t>& rows = run.rows;
    job_workers workers;  // the conversion's worker loop; the jobs read no file
    workers.thread_count = thread_count;
    const std::size_t bands = (static_cast<std::size_t>(height) + band_rows - 1) / band_rows;
    run_part_jobs(bands, workers, filter_band, &run);
    run.blocks.resize(rows.empty() ? 1 : (rows.size() + block_size - 1) / block_size);
    run_part_jobs(run.blocks.size(), workers, compress_one_block, &run);
    if (run.failed) return false;
    std::size_t compressed = 0;
    for (const std::string& block : run.blocks) compressed += block.size();
    out->assign("\x78\x9c", 2);  // deflate with a 32 KiB window, the default compression; a multiple of 31
    if (compressed < whole_stream_below * run.blocks.size() && run.blocks.size() > 1) {
        // Rows this even: one stream at the best level, quick on them.
        std::string whole;
        if (!compress_range(rows, 0, rows.size(), best_level, &whole)) return false;
        out->append(whole);
    } else {
        for (const std::string& block : run.blocks) out->append(block);
    }
    append_big_endian(out, static_cast<std::uint32_t>(adler32(adler32(0, nullptr, 0), rows.data(),
                                                               static_cast<uInt>(rows.size()))));
    return true;
}

}  // namespace

bool encode_png(int width, int height, const std::uint8_t* pixels, int thread_count, std::string* out) {
    out->clear();
    std::string idat;
    if (!compress_rows(width, height, pixels, thread_count, &idat)) return false;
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
