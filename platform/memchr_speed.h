#pragma once
// How fast the system's C library looks for a byte in a large block. The
// build says so for the system it builds for (platform/sources.cmake):
// Windows' msvcrt looks at one byte at a time, slower than an inline search
// sixteen bytes at a time; elsewhere memchr may use a wider vector unit.

namespace objmap {

#if defined(OBJMAP_MEMCHR_GOES_BYTE_BY_BYTE)
constexpr bool memchr_goes_byte_by_byte = true;
#else
constexpr bool memchr_goes_byte_by_byte = false;
#endif

}  // namespace objmap
