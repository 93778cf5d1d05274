#pragma once
// The vector units of the processor the program runs on, beyond the SSE2 that
// every x86 build assumes. Code for a wider unit is built beside the SSE2 code
// (the target attribute) and chosen at run time. Only 64-bit x86 builds with
// GCC or Clang have the wider ways; the 32-bit Windows program keeps SSE2.

#if defined(__GNUC__) && defined(__x86_64__)
#define OBJMAP_AVX2_WAYS 1
#endif

namespace objmap {

// Whether the processor, and the system's saving of its registers, runs AVX2 code.
inline bool runs_avx2() {
#if defined(OBJMAP_AVX2_WAYS)
    static const bool runs = __builtin_cpu_supports("avx2");
    return runs;
#else
    return false;
#endif
}

}  // namespace objmap
