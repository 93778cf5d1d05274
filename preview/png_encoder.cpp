#include "preview/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "converter/parallel/part_jobs.h"

namespace objmap {

namespace {

constexpr int pixel_bytes = 3;
// zlib's default level, and its best where that shrinks a block far: on even
// areas the best level gains a quarter, on shaded relief a few hundredths.
constexpr int default_level = 6;
constexpr int best_level = 9;
constexpr std::size_t best_level_shrink = 8;
// The window of the best level's blocks; the default level's is shorter on
// pictures up to the default size.
constexpr int widest_window_bits = 15;
constexpr int least_window_bits = 14;
constexpr std::size_t window_rows = 4;
// The default level's search, but for two of its lengths: a match this long
// already cuts the search to a quarter (instead of 8), and one this long is
// taken without trying the next byte for a longer one (instead of 16).
// On shaded relief most matches are short, so they set how long the
// search takes: a third less, for a hundredth more bytes.
constexpr int good_match = 4;
constexpr int lazy_match = 6;
constexpr int nice_match = 128;
constexpr int chain_length = 128;
// Pictures larger than the default size's 1024 x 1024 are mostly smooth
// relief drawn finer than its mesh. Its rows filter to zeros with a
// scattered 1 or 255 where a ramp steps: a few dozen kinds of three bytes,
// so nearly every position of the window is on the chain of the one
// searched, and each matches for tens of bytes before it differs. A search
// then walks its whole chain at every byte: zlib's best level (4,096
// positions, the next byte tried after any match) took up to 700 ns a byte,
// and a chain of 512 at the default level on every block, with the best
// level where one shrank eight times, two minutes at 8,192 pixels.
// So on those pictures the first try at the default level is short (32
// positions, no second try after a match of 4, window 32 KiB): it mostly
// only tells the blocks apart, as nearly all such blocks shrink four times
// or more, and those go on to a bounded best level. The match that pays
// there lies about a row up, which a chain of about a twelfth of a row's
// bytes reaches and shorter ones miss (at 8,192 pixels a chain of 1,024
// left the example 1.15 times zlib's best, 512 TerraEroder's terrain 1.19);
// it takes any match of 4 or more without trying the next byte, half the
// time for a few hundredths more bytes.
constexpr std::size_t long_search_above = std::size_t{1024} * 1024;
constexpr int wide_chain_length = 32;
constexpr int wide_lazy_match = 4;
constexpr int wide_nice_match = 258;
constexpr std::size_t wide_best_level_shrink = 4;
constexpr int best_good_match = 4;
constexpr int best_lazy_match = 4;
constexpr int best_nice_match = 258;
constexpr std::size_t best_chain_row_part = 12;
constexpr int least_best_chain = 1024;
constexpr int most_best_chain = 4096;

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
// Written without branches, so that a row's loop over it is vectorized.
inline int paeth(int left, int up, int up_left) {
    const int to_left = std::abs(up - up_left);  // guess - left
    const int to_up = std::abs(left - up_left);
    const int to_up_left = std::abs(left + up - 2 * up_left);
    const int up_or_up_left = to_up <= to_up_left ? up : up_left;
    return to_left <= to_up && to_left <= to_up_left ? left : up_or_up_left;
}

// What filter (0 none, 1 Sub, 2 Up, 3 Average, 4 Paeth) predicts of a byte.
inline int predict(int filter, int left, int up, int up_left) {
    switch (filter) {
    case 1: return left;
    case 2: return up;
    case 3: return (left + up) / 2;
    case 4: return paeth(left, up, up_left);
    default: return 0;
    }
}

// Row filtered by filter into to; above is the row before (zeros for the
// first). The filter is chosen once for the row, so that each loop is
// vectorized.
void filter_row(int filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t size, std::uint8_t* to) {
    const std::size_t lead = std::min<std::size_t>(pixel_bytes, size);
    for (std::size_t i = 0; i < lead; ++i) to[i] = static_cast<std::uint8_t>(row[i] - predict(filter, 0, above[i], 0));
    const auto filter_rest = [&](auto predicted) {
        for (std::size_t i = lead; i < size; ++i) {
            to[i] = static_cast<std::uint8_t>(row[i] - predicted(row[i - pixel_bytes], above[i], above[i - pixel_bytes]));
        }
    };
    switch (filter) {
    case 1: filter_rest([](int left, int, int) { return left; }); break;
    case 2: filter_rest([](int, int up, int) { return up; }); break;
    case 3: filter_rest([](int left, int up, int) { return (left + up) / 2; }); break;
    case 4: filter_rest([](int left, int up, int up_left) { return paeth(left, up, up_left); }); break;
    default: filter_rest([](int, int, int) { return 0; }); break;
    }
}

// The usual measure of how well a filtered byte compresses: the byte as a
// signed number, without its sign.
inline unsigned byte_cost(int filtered) {
    const int byte = static_cast<std::int8_t>(static_cast<std::uint8_t>(filtered));
    return static_cast<unsigned>(byte < 0 ? -byte : byte);
}

// Adds the cost of each filter for the bytes [from, end) of a row to cost[],
// each byte's left and up-left pixels there being in the row.
void add_filter_costs(const std::uint8_t* row, const std::uint8_t* above, std::size_t from, std::size_t end,
                      unsigned* cost) {
    unsigned none = 0, sub = 0, up_cost = 0, average = 0, paeth_cost = 0;
    for (std::size_t i = from; i < end; ++i) {
        const int left = row[i - pixel_bytes];
        const int up = above[i];
        const int up_left = above[i - pixel_bytes];
        const int value = row[i];
        none += byte_cost(value);
        sub += byte_cost(value - left);
        up_cost += byte_cost(value - up);
        average += byte_cost(value - (left + up) / 2);
        paeth_cost += byte_cost(value - paeth(left, up, up_left));
    }
    cost[0] += none;
    cost[1] += sub;
    cost[2] += up_cost;
    cost[3] += average;
    cost[4] += paeth_cost;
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
        // At most 128 a byte: a row of 8192 pixels sums to 3 Mi at most.
        unsigned cost[5] = {};
        const std::size_t lead = std::min<std::size_t>(pixel_bytes, row_size);
        for (std::size_t i = 0; i < lead; ++i) {  // the first pixel: nothing to its left
            const int value = row[i];
            const int up = above[i];
            cost[0] += byte_cost(value);
            cost[1] += byte_cost(value);
            cost[2] += byte_cost(value - up);
            cost[3] += byte_cost(value - up / 2);
            cost[4] += byte_cost(value - paeth(0, up, 0));
        }
        add_filter_costs(row, above, lead, row_size, cost);
        int best = 0;
        for (int filter = 1; filter < 5; ++filter) {
            if (cost[filter] < cost[best]) best = filter;
        }
        std::uint8_t* to = filtered + (row_size + 1) * static_cast<std::size_t>(y);
        to[0] = static_cast<std::uint8_t>(best);
        filter_row(best, row, above, row_size, to + 1);
    }
}

// The filtered rows are compressed in blocks of this many bytes, and
// filtered in bands of this many rows.
constexpr std::size_t block_size = std::size_t{1} << 17;
constexpr int band_rows = 64;
// Blocks that come to less than this each on average are compressed again
// as one stream: the few bytes each block's start and end cost would weigh.
constexpr std::size_t whole_stream_below = 256;

// A zlib search: the level, how far back, and deflateTune's four lengths.
struct zlib_search {
    int level = default_level;
    int window_bits = widest_window_bits;
    int good = good_match;
    int lazy = lazy_match;
    int nice = nice_match;
    int chain = chain_length;
};

// zlib's own best level: for a picture even enough for one stream, quick on
// such rows, whose matches are mostly as long as a match can be; and for
// the blocks of pictures up to the default size that shrink as far.
constexpr zlib_search zlib_best_search{best_level, widest_window_bits, 32, 258, 258, 4096};
// On pictures up to the default size, the best level with a chain of 512 for
// the blocks that shrank less than full_search_shrink times: shaded relief,
// whose searches walk the whole chain (a real terrain took 1.6 s at 4,096,
// 0.5 s at 512, for 3% more bytes). Blocks that shrank more are even ground,
// whose searches end early on a match as long as a match can be; a shorter
// chain there only loses bytes (the example came to 1.23 times zlib's best).
constexpr zlib_search bounded_best_search{best_level, widest_window_bits, 32, 258, 258, 1024};
constexpr std::size_t full_search_shrink = 32;

// How the blocks of a picture are compressed: first at the default level,
// then at the best where that shrank a block best_shrink times or more, with
// the full search where it shrank full_shrink times or more (0: never).
struct block_searches {
    zlib_search first;
    zlib_search best = bounded_best_search;
    std::size_t best_shrink = best_level_shrink;
    zlib_search full = zlib_best_search;
    std::size_t full_shrink = full_search_shrink;
};

// The searches for a picture. The default level's: over 16 KiB, or 32 KiB
// where that holds fewer than four rows, 128 positions; over 32 KiB and a
// short chain on pictures larger than the default size's, most of whose
// blocks go on to the best level. Most of a shaded relief's matches lie in
// the rows just above; at 1,024 pixels a window of 32 KiB took a third
// longer to search for a hundredth of the size. On those larger pictures
// the best level's search is bounded, its chain following the row's length.
block_searches choose_block_searches(int width, int height) {
    block_searches searches;
    const std::size_t row_size = pixel_bytes * static_cast<std::size_t>(width) + 1;
    zlib_search& first = searches.first;
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > long_search_above) {
        first.chain = wide_chain_length;
        first.lazy = wide_lazy_match;
        first.nice = wide_nice_match;
        searches.best_shrink = wide_best_level_shrink;
        searches.full_shrink = 0;
        searches.best = zlib_search{best_level, widest_window_bits, best_good_match, best_lazy_match, best_nice_match,
                                    static_cast<int>(std::clamp<std::size_t>(row_size / best_chain_row_part,
                                                                             least_best_chain, most_best_chain))};
        return searches;
    }
    first.window_bits = least_window_bits;
    while (first.window_bits < widest_window_bits && (std::size_t{1} << first.window_bits) < window_rows * row_size) {
        ++first.window_bits;
    }
    return searches;
}

struct compression_run {
    int width = 0;
    int height = 0;
    block_searches searches;
    const std::uint8_t* pixels = nullptr;
    std::vector<std::uint8_t> rows;  // the filtered rows
    std::vector<std::string> blocks;
    std::atomic<bool> failed{false};
};

// The rows' bytes [start, start + size) as raw deflate, searched as search
// says, primed with the window before them; all but the last range end on a
// byte, so the ranges follow one another.
bool compress_range(const std::vector<std::uint8_t>& rows, std::size_t start, std::size_t size,
                    const zlib_search& search, std::string* out) {
    const bool last = start + size == rows.size();
    z_stream stream{};
    if (deflateInit2(&stream, search.level, Z_DEFLATED, -search.window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    bool done = deflateTune(&stream, search.good, search.lazy, search.nice, search.chain) == Z_OK;
    if (done && start > 0) {
        const std::size_t primed = std::min(std::size_t{1} << search.window_bits, start);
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
bool compress_block_at(const compression_run& run, std::size_t index, const zlib_search& search, std::string* out) {
    const std::size_t start = index * block_size;
    return compress_range(run.rows, start, std::min(block_size, run.rows.size() - start), search, out);
}

bool compress_block(const compression_run& run, std::size_t index, std::string* out) {
    if (!compress_block_at(run, index, run.searches.first, out)) return false;
    const std::size_t size = std::min(block_size, run.rows.size() - index * block_size);
    const block_searches& searches = run.searches;
    if (searches.full_shrink > 0 && out->size() * searches.full_shrink < size) {
        return compress_block_at(run, index, searches.full, out);
    }
    return out->size() * searches.best_shrink >= size || compress_block_at(run, index, searches.best, out);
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
    if (!compress_block(*run, index, &run->blocks[index])) run->failed = true;
    return true;
}

// The zlib stream of the pixels' filtered rows: its header, the blocks, the
// Adler-32 of the rows.
bool compress_rows(int width, int height, const std::uint8_t* pixels, int thread_count, std::string* out) {
    compression_run run;
    run.width = width;
    run.height = height;
    run.searches = choose_block_searches(width, height);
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
        if (!compress_range(rows, 0, rows.size(), zlib_best_search, &whole)) return false;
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
