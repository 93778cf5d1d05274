#pragma once
// objmap-reverse on several CPUs: map.txt cut into parts of whole lines, each
// surveyed and then translated on its own from what the parts before it
// leave, the parts' meshes written in file order. The mesh, the faults and
// the failure are those of reverse_map on one thread.
#include <cstddef>
#include <cstdint>

#include "platform/byte_sink.h"
#include "platform/byte_source.h"
#include "reverse/map_reversal.h"

namespace objmap {

constexpr std::uint64_t reversal_part_size = std::uint64_t{1} << 19;

struct reversal_plan {
    int thread_count = 1;
    std::uint64_t part_size = reversal_part_size;  // a part starts at the first line start from each multiple
};

// As reverse_map, for a source of size bytes that can be read at positions
// (read_at), on up to plan.thread_count threads. It holds a few parts per
// thread at once, and a survey of a few dozen bytes per part.
void reverse_map_in_parts(byte_source source, std::uint64_t size, byte_sink obj, const char* library,
                          const reversal_plan& plan, map_reversal* reversal);

}  // namespace objmap
