#pragma once
// The powers of ten every number reader and writer takes.
#include <cstdint>

namespace objmap {

// 10^0 to 10^19, every power of ten 64 bits hold. Read up to 10^9 as 32 bits
// where a product should stay one 32 x 32-bit multiplication on 32-bit targets.
inline constexpr std::uint64_t powers_of_ten[] = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u,
    10000000000u, 100000000000u, 1000000000000u, 10000000000000u, 100000000000000u,
    1000000000000000u, 10000000000000000u, 100000000000000000u, 1000000000000000000u,
    10000000000000000000u};

}  // namespace objmap
