# The platform room's sources: those shared by every system, and one file a
# job of the system being built for (platform/posix or platform/windows).
# Sets objmap_platform_sources, objmap_platform_include_dir (where the
# system's records are, for platform/threads.h), objmap_platform_definitions
# (what the system's C library does slowly) and objmap_platform_libraries
# (what the system's files link).
set(objmap_platform_root ${CMAKE_CURRENT_LIST_DIR})
if(WIN32)
  set(objmap_platform_system windows)
  set(objmap_platform_libraries)
else()
  set(objmap_platform_system posix)
  find_package(Threads REQUIRED)
  set(objmap_platform_libraries Threads::Threads)
endif()
set(objmap_platform_sources
  ${objmap_platform_root}/files.cpp
  ${objmap_platform_root}/console_streams.cpp
  ${objmap_platform_root}/error_text.cpp
  ${objmap_platform_root}/worker_threads.cpp
)
foreach(job file_calls console_setup cpu_count threads)
  list(APPEND objmap_platform_sources ${objmap_platform_root}/${objmap_platform_system}/${job}.cpp)
endforeach()
set(objmap_platform_include_dir ${objmap_platform_root}/${objmap_platform_system})
# Windows' C library (msvcrt) looks for a byte one at a time, slower than the
# inline search of formats/byte_search.h even on a large block; elsewhere the C
# library's memchr may use a wider vector unit than SSE2. Only
# platform/memchr_speed.h reads this definition.
set(objmap_platform_definitions)
if(WIN32)
  set(objmap_platform_definitions OBJMAP_MEMCHR_GOES_BYTE_BY_BYTE)
endif()
