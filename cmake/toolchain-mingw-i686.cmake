# Cross-builds objmap.exe, a 32-bit Windows console program, with mingw-w64
# (Debian package g++-mingw-w64-i686-win32, whose i686-w64-mingw32-g++ is the default):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DBUILD_TESTING=OFF
# or the configure preset "windows-i686".
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(OBJMAP_MINGW_TRIPLET i686-w64-mingw32)
# The win32 thread model: the program's threads and locks are Windows' own
# (platform/windows), so no thread library of the compiler's is linked in and
# objmap.exe imports only system DLLs.
find_program(OBJMAP_MINGW_CXX NAMES ${OBJMAP_MINGW_TRIPLET}-g++-win32 ${OBJMAP_MINGW_TRIPLET}-g++ REQUIRED)
set(CMAKE_CXX_COMPILER "${OBJMAP_MINGW_CXX}")
# Named outright: a compiler with a suffix ("-win32") keeps CMake from guessing them.
find_program(CMAKE_AR NAMES ${OBJMAP_MINGW_TRIPLET}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${OBJMAP_MINGW_TRIPLET}-ranlib REQUIRED)

# The number reader and formatter rely on exact double arithmetic; x87
# extended precision would round twice, so all floating point goes to SSE2.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_FIND_ROOT_PATH /usr/${OBJMAP_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
