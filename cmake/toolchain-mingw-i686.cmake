# Cross-builds objmap.exe, a 32-bit Windows console program, with mingw-w64
# (Debian package g++-mingw-w64-i686):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DBUILD_TESTING=OFF
# or the configure preset "windows-i686".
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(OBJMAP_MINGW_TRIPLET i686-w64-mingw32)
# The posix thread model: the converter runs std::thread, which GCC's win32
# thread model lacks. Its runtime needs the winpthread library; the static
# link takes it in too, so objmap.exe still imports only system DLLs.
find_program(OBJMAP_MINGW_CXX NAMES ${OBJMAP_MINGW_TRIPLET}-g++-posix ${OBJMAP_MINGW_TRIPLET}-g++ REQUIRED)
execute_process(COMMAND "${OBJMAP_MINGW_CXX}" -v ERROR_VARIABLE OBJMAP_MINGW_CXX_VERSION OUTPUT_QUIET)
if(NOT OBJMAP_MINGW_CXX_VERSION MATCHES "Thread model: posix")
  message(FATAL_ERROR "${OBJMAP_MINGW_CXX} has no posix thread model, so no std::thread: "
                      "install g++-mingw-w64-i686-posix")
endif()
set(CMAKE_CXX_COMPILER "${OBJMAP_MINGW_CXX}")
# Named outright: the compiler's "-posix" suffix keeps CMake from guessing them.
find_program(CMAKE_AR NAMES ${OBJMAP_MINGW_TRIPLET}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${OBJMAP_MINGW_TRIPLET}-ranlib REQUIRED)

# The number reader and formatter rely on exact double arithmetic; x87
# extended precision would round twice, so all floating point goes to SSE2.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_FIND_ROOT_PATH /usr/${OBJMAP_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
