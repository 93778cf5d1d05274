// Checks format_coordinate against the slow exact formatter for every one of
// the 2^32 single-precision bit patterns, on all hardware threads, and prints
// how many differ, the first few of them, and how long it took. It also
// checks that every finite value's text reads back, as a vertex line's number,
// as a value written as the same text, and that reread_coordinate_text says
// so: objmap-reverse writes the texts as they stand.
// Usage: check_all_floats [threads]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "numbers/coordinate_rereading.h"
#include "numbers/number_format.h"
#include "numbers/number_reader.h"
#include "slow_numbers.h"

namespace {

constexpr std::uint64_t pattern_count = std::uint64_t{1} << 32;
constexpr std::uint64_t block_size = std::uint64_t{1} << 20;  // small enough to balance slow and fast ranges
constexpr std::size_t differences_kept = 10;

struct difference {
    std::uint32_t bits;
    std::string fast_text;
    std::string slow_text;
};

struct sweep {
    std::atomic<std::uint64_t> next_block{0};
    std::atomic<std::uint64_t> difference_count{0};
    std::atomic<std::uint64_t> not_rereading_count{0};
    std::atomic<std::uint64_t> first_not_rereading{~std::uint64_t{0}};
    std::mutex kept_lock;
    std::vector<difference> kept;  // the lowest differing patterns seen
};

void keep_difference(sweep* state, difference found) {
    std::lock_guard<std::mutex> hold(state->kept_lock);
    state->kept.push_back(std::move(found));
    std::sort(state->kept.begin(), state->kept.end(),
              [](const difference& a, const difference& b) { return a.bits < b.bits; });
    if (state->kept.size() > differences_kept) state->kept.resize(differences_kept);
}

// The text read as a vertex line's number is written as the same text again,
// and reread_coordinate_text says so.
bool text_rereads(const char* text, std::size_t length) {
    float value = 0;
    char again[objmap::coordinate_text_capacity];
    if (objmap::read_coordinate_in(text, text, text + length, &value) != text + length) return false;
    const std::size_t again_length = static_cast<std::size_t>(objmap::format_coordinate(value, again) - again);
    return again_length == length && std::memcmp(again, text, length) == 0 &&
           objmap::reread_coordinate_text(text, length) == objmap::rereads_as_written;
}

void check_blocks(sweep* state) {
    char fast[objmap::coordinate_text_capacity];
    char slow[objmap_fuzz::slow_coordinate_text_capacity];
    for (;;) {
        const std::uint64_t first = state->next_block.fetch_add(block_size);
        if (first >= pattern_count) return;
        std::uint64_t differing = 0;
        std::uint64_t not_rereading = 0;
        for (std::uint64_t pattern = first; pattern < first + block_size; ++pattern) {
            const std::uint32_t bits = static_cast<std::uint32_t>(pattern);
            float value;
            std::memcpy(&value, &bits, sizeof value);
            const std::size_t fast_length = static_cast<std::size_t>(objmap::format_coordinate(value, fast) - fast);
            if (std::isfinite(value) && !text_rereads(fast, fast_length)) {
                ++not_rereading;
                std::uint64_t first = state->first_not_rereading.load();
                while (pattern < first && !state->first_not_rereading.compare_exchange_weak(first, pattern)) {
                }
            }
            const std::size_t slow_length =
                static_cast<std::size_t>(objmap_fuzz::format_coordinate_slow(value, slow) - slow);
            if (fast_length == slow_length && std::memcmp(fast, slow, fast_length) == 0) continue;
            ++differing;
            keep_difference(state, difference{bits, std::string(fast, fast_length), std::string(slow, slow_length)});
        }
        state->difference_count += differing;
        state->not_rereading_count += not_rereading;
    }
}

}  // namespace

int main(int argc, char** argv) {
    unsigned thread_count = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10))
                                     : std::thread::hardware_concurrency();
    if (thread_count == 0) thread_count = 1;
    std::printf("checking format_coordinate over all %llu float bit patterns on %u threads\n",
                static_cast<unsigned long long>(pattern_count), thread_count);
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    sweep state;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < thread_count; ++i) threads.emplace_back(check_blocks, &state);
    for (std::thread& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const unsigned long long differing = state.difference_count;
    std::printf("%llu bit patterns differ from the slow formatter; %.1f s\n", differing, seconds);
    for (const difference& found : state.kept) {
        std::printf("  0x%08x: format_coordinate \"%s\", slow formatter \"%s\"\n", static_cast<unsigned>(found.bits),
                    found.fast_text.c_str(), found.slow_text.c_str());
    }
    const unsigned long long not_rereading = state.not_rereading_count;
    std::printf("%llu finite values' texts don't read back as themselves\n", not_rereading);
    if (not_rereading > 0) {
        std::printf("  the first: 0x%08llx\n", static_cast<unsigned long long>(state.first_not_rereading.load()));
    }
    return differing == 0 && not_rereading == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
